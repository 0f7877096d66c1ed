// JPEG through libjpeg: 8-bit baseline, progressive and arithmetic-coded files; grey pictures
// become 8-bit grey palette pictures, colour ones 24-bit B, G, R. CMYK files, other sample
// precisions and files whose data is not all there are refused: a file that ends early, a scan
// whose data stops before its last block, a progression that refines what no scan sent, or a
// progressive file in which some coefficient of some component never arrived (libjpeg would
// fill all of these with zeros, so a few hundred bytes could stand for a picture of any size).
//
// libjpeg reports errors through error_exit, which longjmps back to RunJpeg; RunJpeg and the
// functions it calls hold only plain values, and the decompressor is released by the caller.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/ImageDecoders.h"
#include "platform/xImage.h"

namespace {

// libjpeg's own memory (coefficient buffers of progressive files and the like) stays below this.
constexpr long kMaxDecoderMemory = 256L << 20;
// More scans than any real encoder writes; a flood of empty scans is refused.
constexpr int kMaxScans = 1000;

struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

// libjpeg's warnings that data the picture needs is missing.
bool IsMissingDataWarning(int code) {
  return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_BOGUS_PROGRESSION;
}

void OnErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void OnOutputMessage(j_common_ptr) {}
// A warning that data is missing ends the decode at once, as an error does: libjpeg would go on
// through every remaining block of the picture, filling it with zeros.
void OnEmitMessage(j_common_ptr info, int level) {
  JpegError* err = reinterpret_cast<JpegError*>(info->err);
  if (level < 0 && IsMissingDataWarning(err->manager.msg_code)) std::longjmp(err->jump, 1);
}

// After a progressive file's scans are all read: whether every coefficient of every component
// came in some scan.
bool EveryCoefficientSent(const jpeg_decompress_struct* info) {
  if (!info->progressive_mode) return true;
  if (info->coef_bits == nullptr) return false;
  for (int c = 0; c < info->num_components; ++c) {
    for (int k = 0; k < DCTSIZE2; ++k) {
      if (info->coef_bits[c][k] < 0) return false;
    }
  }
  return true;
}

void OnProgress(j_common_ptr info) {
  if (info->is_decompressor) {
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxScans) std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
  }
}

struct JpegJob {
  jpeg_decompress_struct info;
  JpegError error;
  jpeg_progress_mgr progress;
  bool created = false;

  ~JpegJob() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

bool RunJpeg(JpegJob& job, CxImage& image, const BYTE* data, size_t size) {
  jpeg_decompress_struct* info = &job.info;
  if (setjmp(job.error.jump)) return false;
  job.created = true;  // destroying a zeroed or half-made decompressor is safe
  jpeg_create_decompress(info);
  info->mem->max_memory_to_use = kMaxDecoderMemory;
  info->progress = &job.progress;
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  if (info->data_precision != 8) return false;
  const bool grey = info->jpeg_color_space == JCS_GRAYSCALE;
  if (!grey && info->jpeg_color_space != JCS_YCbCr && info->jpeg_color_space != JCS_RGB) return false;
  info->out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_calc_output_dimensions(info);
  if (info->output_width == 0 || info->output_height == 0) return false;
  if (image.Create(info->output_width, info->output_height, grey ? 8 : 24, kImageFormatJpeg) == nullptr) return false;
  // A file of several scans is read whole here: refuse it before any row is made.
  jpeg_start_decompress(info);
  if (info->output_components != (grey ? 1 : 3)) return false;
  if (!EveryCoefficientSent(info)) return false;
  const DWORD height = image.GetHeight();
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = image.GetRow(height - 1 - info->output_scanline);
    if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(info);
  return true;
}

}  // namespace

bool DecodeJpegImage(CxImage& image, const BYTE* data, size_t size) {
  if (data == nullptr || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  if (size > 0xFFFFFFFFu) return false;
  JpegJob job;
  std::memset(&job.info, 0, sizeof(job.info));
  std::memset(&job.progress, 0, sizeof(job.progress));
  job.info.err = jpeg_std_error(&job.error.manager);
  job.error.manager.error_exit = OnErrorExit;
  job.error.manager.output_message = OnOutputMessage;
  job.error.manager.emit_message = OnEmitMessage;
  job.progress.progress_monitor = OnProgress;
  return RunJpeg(job, image, data, size);
}

// The skin package format: an optional container header in front of a compound file, and the
// element names under which skin files and folders are stored in it.
//
// Container header (little-endian): "KEWT" at 0, version 1 (16 bits) at 4, extra length E
// (32 bits) at 8, payload length P (32 bits) at 12; the extra block follows at 276 and the
// payload (the compound file) at 276 + E. A file is a container only when it is longer than
// 276 bytes and exactly 276 + E + P bytes long.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"
#include "storage/ByteBuffer.h"

class IStream;

constexpr uint32_t kContainerMagic = 0x5457454Bu;  // "KEWT"
constexpr uint16_t kContainerVersion = 1;
constexpr uint64_t kContainerHeaderSize = 276;
// Names of this many UTF-16 units or more are stored in their digest form.
constexpr size_t kLongElementName = 32;

// On a container, hands out a copy of its payload.
BOOL ExtractPackagePayload(const BYTE* data, uint64_t size, std::unique_ptr<BYTE[]>* payload,
                           uint64_t* payloadSize);
// A package is read whole: a longer file is refused by its length before it is read (skin
// packages are a few megabytes; a package holds no file above 64 MB anyway).
constexpr uint64_t kMaxPackageBytes = 128u << 20;
// The compound-file bytes of the package at path: the payload of a container with a non-empty
// payload, else the whole file. False for a missing, unreadable, empty or too long file.
BOOL ReadPackageToHGlobal(const WCHAR* path, std::unique_ptr<BYTE[]>* bytes, uint64_t* size);

// The element name of one path segment: the segment itself below 32 units, else the base-48
// form of the MD5 digest of its UTF-16LE bytes.
std::u16string MakeStorageElementName(std::u16string_view name);
// A 16-byte digest, read as a little-endian 128-bit number, in 23 base-48 digits, least
// significant first; empty unless digest holds exactly 16 bytes.
std::u16string EncodeDigestBase48(const CByteBuffer* digest);
// MD5 of count bytes into a new 16-byte buffer; null when it cannot be computed.
std::unique_ptr<CByteBuffer> MD5Digest(const void* bytes, size_t count);
std::unique_ptr<CByteBuffer> MD5OfBuffer(const CByteBuffer* buffer);

// The stream's size by seeking to the end and back; all ones when a seek fails or stream is null.
uint64_t GetStreamSize(IStream* stream);
// Positions the stream at its end and returns the position; 0 when the seek fails, all ones
// for a null stream.
uint64_t StreamSeekToEnd(IStream* stream);

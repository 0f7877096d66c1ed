// Canvas work of the previews: copying a window canvas over the caller's background, composing
// the composition and candidate canvases into one picture, and the trimmed whole-skin picture.
// Every picture returned is new and owned by the caller.
#pragma once

#include <memory>

#include "platform/WinTypes.h"

class CMemDIBSprite;

// 0xAABBGGRR to the pixel byte order 0xAARRGGBB of the flatten operation.
DWORD BackgroundToPixelOrder(DWORD background);

// A new canvas of source's size cleared with background (0xAABBGGRR) with the whole source
// blitted over it (alpha over); null without a source, for an empty source and when the
// canvas cannot be made: a picture handed out always has pixels. twin, when given, receives a
// second new picture with the same pixels (null when none is made), made in the same pass.
std::unique_ptr<CMemDIBSprite> CopyOverBackground(CMemDIBSprite* source, DWORD background,
                                                  std::unique_ptr<CMemDIBSprite>* twin = nullptr);

// The composition canvas (window rect compRect; in the united style only its top-left counts and
// the canvas's size gives the rest) and the candidate canvas (window rect candRect) in one
// transparent picture as large as the union of both rects. The candidate picture is laid over
// the composition picture with alpha over where they overlap and copied elsewhere. Null when
// neither canvas is given.
std::unique_ptr<CMemDIBSprite> ComposeCompCand(CMemDIBSprite* comp, const RECT& compRect, CMemDIBSprite* cand,
                                               const RECT& candRect, bool united);

// The same picture composed into composed, whose canvas is made again only when its size
// differs: a redraw of windows that kept their sizes allocates nothing here. false (composed
// untouched) when ComposeCompCand gives null.
bool ComposeCompCandInto(CMemDIBSprite* composed, CMemDIBSprite* comp, const RECT& compRect, CMemDIBSprite* cand,
                         const RECT& candRect, bool united);

// The whole-skin picture: the status canvas trimmed of its transparent margins (statusSize is the
// status window's size), a one-pixel gap row when the trimmed status picture is not empty, the
// composed picture trimmed below it, flattened over background (0xAABBGGRR). Without the status
// bar only the trimmed composed picture. Null when the picture would have no pixels.
std::unique_ptr<CMemDIBSprite> BuildSkinPreview(CMemDIBSprite* status, SIZE statusSize, CMemDIBSprite* composed,
                                                BOOL withStatusBar, DWORD background);

// Path functions of the storage layer. Texts are engine paths: UTF-16 with '\' separators,
// where said '/' counting as '\'.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"

// name alone for an empty folder; folder + name when folder ends with '\' or '/'; else
// folder + '\' + name.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);
// The text after the last separator (the whole text when there is none).
std::u16string GetFileNamePart(std::u16string_view path);
// Without its trailing separators, the text before the last separator; empty when there is none.
std::u16string GetParentFolder(std::u16string_view path);
// Every '/' becomes '\'; returns how many were replaced.
size_t NormalizeSlashes(std::u16string* text);
// Slashes normalised, doubled separators collapsed, one trailing separator removed.
void NormalizePath(std::u16string* text);
// 0 when both name the same path: separators normalised, letter case ignored.
int ComparePath(std::u16string_view a, std::u16string_view b);
// Creates the folder and any missing parents; 1 when the folder exists afterwards, 0 when not
// (an existing plain file of the name fails). A text of 3 units or fewer succeeds at once.
int CreateFolderChain(std::u16string_view folder);
// Something exists at path and it is not a folder.
BOOL FileExistsNotFolder(const WCHAR* path);
BOOL IsStringNonEmpty(const WCHAR* text);
// Reads a whole regular file of at most maxBytes bytes (below 4 GiB) into a new block handed to
// the caller. False, with nothing handed out, when it cannot be opened or read whole or is
// longer (refused by its length before anything is read).
BOOL ReadWholeFile(const WCHAR* path, std::unique_ptr<BYTE[]>* data, uint64_t* size,
                   uint64_t maxBytes = 0xFFFFFFFEu);

// Mac Roman <-> UTF-8 at the host boundary, and the host's current folder.
//
// Every engine text and path is single-byte Mac Roman; the file system speaks UTF-8. The
// current folder is a path the host keeps (nothing ever calls chdir), against which every
// plain file name is resolved.
#pragma once

#include <cstdint>
#include <string>

// Unicode code point of a Mac Roman byte.
uint32_t KivHost_MacRomanToUnicode(uint8_t c);
// Decodes one UTF-8 sequence at s[i] and moves i past it; a malformed byte decodes as U+FFFD
// and advances one.
uint32_t KivHost_NextCodePoint(const std::string& s, size_t& i);
// Appends a code point to UTF-8 text.
void KivHost_AppendUtf8(std::string& out, uint32_t codePoint);
std::string KivHost_MacRomanToUtf8(const char* macRoman);
std::string KivHost_MacRomanToUtf8(const std::string& macRoman);
// Lossy: a character with no Mac Roman form becomes '?'; *lossless (when given) tells
// whether every character had one.
std::string KivHost_Utf8ToMacRoman(const std::string& utf8, bool* lossless = nullptr);

// The same into a C buffer of max bytes, for names handed to the engine: a result of max
// bytes or more is dropped whole rather than cut. Writes the terminating 0 and returns the
// length written plus one; 0, writing nothing, when max is 0 or buffer is null.
uint32_t KivHost_GetLossyMacOSRomanCString(const std::string& utf8, char* buffer, uint32_t max);

// The current folder, an absolute UTF-8 path without a trailing '/' (except "/" itself).
const std::string& KivHost_CurrentFolder();
void KivHost_SetCurrentFolder(const std::string& utf8AbsolutePath);
// A Mac Roman file name or relative path resolved against the current folder (absolute
// names stay absolute), as UTF-8.
std::string KivHost_ResolvePath(const char* macRomanName);

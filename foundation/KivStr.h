// Text and number services on single-byte Mac Roman strings ending in 0.
//
// Null texts are accepted everywhere: lengths are 0, comparisons false, searches null,
// copies hand back the destination. The number formatters write at most size characters
// and then a 0 byte, so their buffers hold size + 1 bytes; a short buffer keeps the
// leading characters. The parsers are lenient (both ',' and '.' are the decimal point,
// other characters are skipped) and never fail: they saturate on long digit strings.
#pragma once

#include "foundation/KivHandle.h"

#include <cstdint>

// Strings.
int32_t KivStr_Length(const char* text);
int32_t KivStr_Len(const char* text);
// Copies at most n characters (all when n is 0, none when n < 0) without a terminator;
// returns the destination position after the last copied character.
char* KivStr_Copy(const char* src, char* dst, int32_t n);
// Equal texts; ASCII A-Z fold to lower case unless exact is non-zero.
bool KivStr_Compare(const char* a, const char* b, uint8_t exact);
// Position-by-position test of a text against two names at once; once both names have
// ended the rest of the text is not looked at.
bool KivStr_CompareEither(const char* text, const char* name1, const char* name2, uint8_t exact);
// Position just after the first c, searching up to the 0 and, when end is given, up to end.
char* KivStr_FindChar(const char* text, const char* end, char c);
// Position of the last c; null when absent.
char* KivStr_FindLastChar(const char* text, char c);
// Exactly n digits of value, zero-padded, the lowest n when it has more; no terminator.
void KivStr_WriteDecimal(char* dst, uint32_t value, int32_t n);
// New handle holding the text and its 0.
KivHandle KivStr_DupToHandle(const char* text);
// Points where the file readers and writers may convert text; nothing to do here.
void KivStr_InTextHook(char* text, int32_t length);
void KivStr_FileNameHook(char* text);
void KivStr_OutTextHook(char* text, int32_t length);

// Numbers.
// Decimal text of x rounded to `decimals` fraction digits (trailing zeros dropped); a
// negative decimals keeps every generated digit. NaN gives "NaN", magnitudes of 2^53 and
// above give "infinity".
void KivStr_FormatReal(char* buf, uint32_t size, double x, int32_t decimals);
void KivStr_FormatInt(char* buf, uint32_t size, int32_t value);
void KivStr_FormatUnsigned(char* buf, uint32_t size, uint32_t value);
// Every digit of the text counts, placed by the digits before the first '.' or ','; the
// result is negated when the first character is '-'. Always finite.
double KivStr_ParseReal(const char* text);
// The same with the fraction cut off, saturated to the type's range.
int32_t KivStr_ParseInt(const char* text);
uint32_t KivStr_ParseUnsigned(const char* text);
// n-th root by 52 bisection steps; odd roots keep the sign, even roots take |x|.
double KivMath_NthRoot(int32_t n, double x);

// The log line's own printf: the conversions the library's messages use
// (%d %i %u %ld %lu %lld %s %f %%, with a '-' flag and a field width), written
// without the C library's formatter, which costs more than the work of the
// preview path's always-on lines. Any other conversion (%p, %x, a precision
// such as %.2f) sends the whole message to vsnprintf; a %f argument that is
// not a single-precision value below 2^32 in magnitude (infinities, NaN,
// larger values, doubles of more precision) is printed by snprintf alone.
// The output, truncation included, is that of vsnprintf.
#ifndef VIMORATAG_LOG_FAST_FORMAT_H
#define VIMORATAG_LOG_FAST_FORMAT_H

#include <cstdarg>
#include <cstddef>

namespace QVVimoraTag {

// Same contract as vsnprintf: writes at most size - 1 characters and a
// terminating NUL (size > 0), returns the length the whole text would have.
int FormatLogText(char* out, std::size_t size, const char* fmt, va_list args);

// Room for "%f" of any double: sign, 309 integer digits, point, 6 digits, NUL.
constexpr std::size_t kFloatFixed6Max = 320;

// "%f" of a value, as snprintf writes it, into out (kFloatFixed6Max bytes);
// returns the length. Exposed for the tests and the proof in bench/.
int FormatFloatFixed6(char* out, double value);

// True when FormatFloatFixed6 writes the digits itself instead of asking
// snprintf: a finite single-precision value whose magnitude is below 2^32.
bool FloatFixed6IsFast(double value);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_LOG_FAST_FORMAT_H

/*
 * Searches one-byte text in two stages: a vector filter tests 16 or 32 starts at once against up
 * to four letters of the needle, and matchesAt compares the whole needle at the starts that pass.
 * The constructor folds the needle and picks the probes; searches only read them, so one object
 * can serve many searches. findFirst and findLast hand the block scan a position by reference, and
 * a byte-by-byte loop finishes the starts the blocks left over. Where the vector code is not
 * compiled in, that loop does the whole search.
 */
#include "editors/QMCaselessByteSearch.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#define QM_CASELESS_SEARCH_SIMD 1
#endif

namespace {

// Simple case folding of Latin-1: the capitals A-Z and U+00C0-U+00DE but the
// multiplication sign fold to their small letters.
inline quint8 foldByte(quint8 c)
{
    // The unsigned subtraction makes each range test one comparison, as bytes below the range wrap
    // to large values: 'Q' gives 16 and passes, '@' gives 255 and fails.
    const bool capital = quint8(c - 'A') < 26 || (quint8(c - 0xC0) < 31 && c != 0xD7);
    // Small letters lie 32 above their capitals, so the shifted bool adds 32 or 0 without a
    // branch.
    return quint8(c + (quint8(capital) << 5));
}

// The capital of a folded small letter, or the byte itself.
inline quint8 capitalOf(quint8 c)
{
    // 0xF7 is the division sign, not a letter. 0xDF and 0xFF fall outside the range and stay
    // themselves, since Latin-1 has no single capital for them.
    const bool small = quint8(c - 'a') < 26 || (quint8(c - 0xE0) < 31 && c != 0xF7);
    return small ? quint8(c - 0x20) : c;
}

#ifdef QM_CASELESS_SEARCH_SIMD

using Probe = QMCaselessByteSearch::Probe;

// The filter in 16-byte (SSE2) and 32-byte (AVX2) blocks: bit i of a block's mask is set when
// the start at i has the probed letters. The probes' letters sit in registers for the whole
// scan.
struct Sse2
{
    static constexpr qsizetype Length = 16;
    // Four entries match the size of m_probes, so n must not exceed 4.
    __m128i lower[4], upper[4];
    qsizetype offset[4];
    int count;

    explicit Sse2(const Probe *probes, int n) : count(n)
    {
        for (int i = 0; i < n; ++i) {
            lower[i] = _mm_set1_epi8(probes[i].lower);
            upper[i] = _mm_set1_epi8(probes[i].upper);
            offset[i] = probes[i].offset;
        }
    }
    unsigned mask(const char *at) const
    {
        __m128i fits = _mm_set1_epi8(char(0xFF));
        for (int i = 0; i < count; ++i) {
            // The probe's offset is added to the block's address, so byte i of the load belongs to
            // the start at i. The load needs no alignment. It stays inside the searched range
            // because the block's last start leaves room for a whole needle and offset is below
            // the needle's length.
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + offset[i]));
            fits = _mm_and_si128(
                fits, _mm_or_si128(_mm_cmpeq_epi8(b, lower[i]), _mm_cmpeq_epi8(b, upper[i])));
        }
        // Only the low 16 bits can be set, one for each start.
        return unsigned(_mm_movemask_epi8(fits));
    }
};

struct Avx2
{
    static constexpr qsizetype Length = 32;
    __m256i lower[4], upper[4];
    qsizetype offset[4];
    int count;

    // The attribute lets these instructions compile in a build for plain x86-64. Code marked this
    // way may run only after hasAvx2 has answered true.
    __attribute__((target("avx2"))) explicit Avx2(const Probe *probes, int n) : count(n)
    {
        for (int i = 0; i < n; ++i) {
            lower[i] = _mm256_set1_epi8(probes[i].lower);
            upper[i] = _mm256_set1_epi8(probes[i].upper);
            offset[i] = probes[i].offset;
        }
    }
    __attribute__((target("avx2"))) unsigned mask(const char *at) const
    {
        __m256i fits = _mm256_set1_epi8(char(0xFF));
        for (int i = 0; i < count; ++i) {
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + offset[i]));
            fits = _mm256_and_si256(fits, _mm256_or_si256(_mm256_cmpeq_epi8(b, lower[i]),
                                                          _mm256_cmpeq_epi8(b, upper[i])));
        }
        // All 32 bits can be set, so the signed result is made unsigned before the scans do bit
        // arithmetic on it.
        return unsigned(_mm256_movemask_epi8(fits));
    }
};

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

} // namespace

QMCaselessByteSearch::QMCaselessByteSearch(const QString &text)
{
    // Leaving the needle empty makes canMatch false and both searches return at once. Converting
    // such a text to Latin-1 would put other bytes in place of its characters and could find false
    // matches.
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 255; }))
        return;
    m_needle = text.toLatin1();
    for (char &c : m_needle)
        c = char(foldByte(quint8(c)));
    const qsizetype m = m_needle.size();
    // Short needles make these offsets coincide or fall outside, and the test below drops those.
    // Length 1 keeps only 0, length 2 keeps 0 and 1, length 3 keeps 0, 1 and 2, and an empty
    // needle keeps none.
    for (qsizetype offset : {qsizetype(0), qsizetype(1), m - 2, m - 1}) {
        const bool taken = std::any_of(m_probes, m_probes + m_probeCount,
                                       [offset](const Probe &p) { return p.offset == offset; });
        if (offset < 0 || offset >= m || taken)
            continue;
        const quint8 c = quint8(m_needle.at(offset));
        // For a byte without case both letters are the same, and the filter then simply tests it
        // twice.
        m_probes[m_probeCount++] = {offset, char(c), char(capitalOf(c))};
    }
}

bool QMCaselessByteSearch::matchesAt(const char *bytes) const
{
    // Only the text is folded here, as the needle already is. The caller must make sure that a
    // whole needle's length of bytes can be read.
    const char *needle = m_needle.constData();
    for (qsizetype i = 0; i < m_needle.size(); ++i)
        if (char(foldByte(quint8(bytes[i]))) != needle[i])
            return false;
    return true;
}

namespace {

#ifdef QM_CASELESS_SEARCH_SIMD
// Scans the starts from `start` in whole blocks while a block's last start is at most
// lastStart; returns the match or moves `start` to the first start left unscanned.
template <typename Filter, typename Matches>
__attribute__((always_inline)) inline std::optional<qsizetype>
scanForward(const Filter &filter, const char *bytes, qsizetype &start, qsizetype lastStart,
            const Matches &matches)
{
    // With lastStart 35 and 16-byte blocks from 0, the blocks at 0 and 16 are scanned; the one at
    // 32 would reach start 47, so start stays at 32 for the caller's loop.
    for (; start + Filter::Length - 1 <= lastStart; start += Filter::Length) {
        // Clearing the lowest set bit each round visits candidates in ascending order, so the
        // first full match is the earliest one. The loop condition also keeps zero from
        // __builtin_ctz, whose result would be undefined.
        for (unsigned fits = filter.mask(bytes + start); fits; fits &= fits - 1) {
            const qsizetype at = start + __builtin_ctz(fits);
            if (matches(bytes + at))
                return at;
        }
    }
    return std::nullopt;
}

// Scans backwards the starts before `end` in whole blocks not reaching below `from`.
template <typename Filter, typename Matches>
__attribute__((always_inline)) inline std::optional<qsizetype>
scanBackward(const Filter &filter, const char *bytes, qsizetype from, qsizetype &end,
             const Matches &matches)
{
    // With from 0, end 36 and 16-byte blocks, the bases are 20 and then 4; end stops at 4 and
    // starts 3 to 0 are left to the caller.
    for (; end - Filter::Length >= from; end -= Filter::Length) {
        const qsizetype base = end - Filter::Length;
        for (unsigned fits = filter.mask(bytes + base); fits;) {
            // Taking the highest bit first visits candidates in descending order, so the first
            // full match is the last occurrence in the block.
            const int highest = 31 - __builtin_clz(fits);
            if (matches(bytes + base + highest))
                return base + highest;
            fits &= ~(1u << highest);
        }
    }
    return std::nullopt;
}

// The scan is forced inline into this AVX2 function, so that the filter's mask can be inlined into
// the loop as well instead of being called for each block.
template <typename Matches>
__attribute__((target("avx2"))) std::optional<qsizetype>
forwardAvx2(const Probe *probes, int n, const char *bytes, qsizetype &start, qsizetype lastStart,
            const Matches &matches)
{
    return scanForward(Avx2(probes, n), bytes, start, lastStart, matches);
}

template <typename Matches>
__attribute__((target("avx2"))) std::optional<qsizetype>
backwardAvx2(const Probe *probes, int n, const char *bytes, qsizetype from, qsizetype &end,
             const Matches &matches)
{
    return scanBackward(Avx2(probes, n), bytes, from, end, matches);
}
#endif

} // namespace

std::optional<qsizetype> QMCaselessByteSearch::findFirst(const char *bytes, qsizetype from,
                                                         qsizetype to) const
{
    const qsizetype m = m_needle.size();
    // This also covers a reversed range, where to - from is negative.
    if (m == 0 || to - from < m)
        return std::nullopt;
    const qsizetype lastStart = to - m;
    qsizetype start = from;
    const auto matches = [this](const char *at) { return matchesAt(at); };
#ifdef QM_CASELESS_SEARCH_SIMD
    const std::optional<qsizetype> found =
        hasAvx2() ? forwardAvx2(m_probes, m_probeCount, bytes, start, lastStart, matches)
                  : scanForward(Sse2(m_probes, m_probeCount), bytes, start, lastStart, matches);
    if (found)
        return found;
#endif
    // start now stands behind the last whole block, or still at from when the range was too short
    // for one.
    for (; start <= lastStart; ++start)
        if (matchesAt(bytes + start))
            return start;
    return std::nullopt;
}

std::optional<qsizetype> QMCaselessByteSearch::findLast(const char *bytes, qsizetype from,
                                                        qsizetype to) const
{
    const qsizetype m = m_needle.size();
    if (m == 0 || to - from < m)
        return std::nullopt;
    // The starts not yet examined run from `from` to end - 1.
    qsizetype end = to - m + 1;
    const auto matches = [this](const char *at) { return matchesAt(at); };
#ifdef QM_CASELESS_SEARCH_SIMD
    const std::optional<qsizetype> found =
        hasAvx2() ? backwardAvx2(m_probes, m_probeCount, bytes, from, end, matches)
                  : scanBackward(Sse2(m_probes, m_probeCount), bytes, from, end, matches);
    if (found)
        return found;
#endif
    // end was lowered past the blocks already scanned, so only the starts below them remain.
    for (qsizetype start = end - 1; start >= from; --start)
        if (matchesAt(bytes + start))
            return start;
    return std::nullopt;
}

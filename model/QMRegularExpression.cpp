/*
 * Compiles a pattern with the 8-bit PCRE2 library and runs it over texts converted to UTF-8.
 * compile() builds the code, reads the table of group names and asks for JIT code; the short
 * executeWithString overloads all lead to the one with four arguments. That one borrows working
 * memory through a ScratchLease, converts the text, matches, and turns byte offsets back into
 * strings. The atomic flag m_scratchBusy decides which match may use the buffers kept in the
 * expression.
 */
#include "model/QMRegularExpression.h"

#include "model/QMMallocException.h"

#include <QStringEncoder>

#include <algorithm>

// Has to be defined before pcre2.h is included; 8 maps the generic names to the byte versions,
// such as pcre2_real_code_8 in the header.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace {

// A subject buffer grown beyond this is given back after the match.
constexpr qsizetype KeptSubjectCapacity = 64 * 1024;

} // namespace

// What one match needs besides the compiled pattern, kept between matches.
struct QMRegularExpression::Scratch
{
    // Made on first use and then reused; freeing a null pointer does nothing.
    pcre2_match_data *matchData = nullptr;
    QByteArray subject;

    ~Scratch() { pcre2_match_data_free(matchData); }
};

// The expression's own scratch when no other match holds it, else a private one.
class QMRegularExpression::ScratchLease
{
public:
    // test_and_set answers the former value: true means another match holds the kept scratch, so
    // m_flag stays null and this lease works on m_own.
    explicit ScratchLease(const QMRegularExpression &expression)
        : m_flag(expression.m_scratchBusy.test_and_set(std::memory_order_acquire)
                     ? nullptr
                     : &expression.m_scratchBusy)
    {
        // The kept pointer may be read or filled only while m_flag is held.
        std::unique_ptr<Scratch> &kept = expression.m_scratch;
        if (m_flag && !kept)
            kept = std::make_unique<Scratch>();
        m_scratch = m_flag ? kept.get() : &m_own;
        // Sized from the pattern, so there is an offset pair for each of its groups.
        if (!m_scratch->matchData)
            m_scratch->matchData =
                pcre2_match_data_create_from_pattern(expression.m_compiledRegex, nullptr);
        // The destructor does not run when a constructor throws, so the flag has to be given back
        // by hand.
        if (!m_scratch->matchData) {
            release();
            throw QMMallocException();
        }
    }
    ~ScratchLease() { release(); }
    ScratchLease(const ScratchLease &) = delete;
    ScratchLease &operator=(const ScratchLease &) = delete;

    Scratch *operator->() const { return m_scratch; }

private:
    void release()
    {
        if (!m_flag)
            return;
        // Trimming comes before the flag is cleared, because afterwards another match may already
        // be writing to the buffer.
        if (m_scratch->subject.capacity() > KeptSubjectCapacity)
            m_scratch->subject = QByteArray();
        // The release order pairs with the acquire in the constructor: the next holder sees all
        // that was done to the scratch.
        m_flag->clear(std::memory_order_release);
        m_flag = nullptr;
    }

    std::atomic_flag *m_flag;
    Scratch m_own;
    Scratch *m_scratch = nullptr;
};

// Only an expression that compiled is handed out. The constructor is private, which
// std::make_unique could not call.
std::unique_ptr<QMRegularExpression>
QMRegularExpression::expressionWithPattern(const QString &pattern, qint32 options)
{
    std::unique_ptr<QMRegularExpression> expression(new QMRegularExpression(pattern, options));
    if (!expression->compile())
        return nullptr;
    return expression;
}

// Without a newline bit, any of CR, LF and CRLF ends a line; options() then shows the addition, so
// 0x1 is kept as 0x71.
QMRegularExpression::QMRegularExpression(const QString &pattern, qint32 options)
    : m_pattern(pattern), m_options((options & NewlineMask) ? options : (options | NewlineAnyCRLF))
{
}

QMRegularExpression::~QMRegularExpression()
{
    freeCompiled();
}

void QMRegularExpression::freeCompiled()
{
    // The match data was sized for the old pattern's groups and cannot serve another one.
    m_scratch.reset();
    pcre2_code_free(m_compiledRegex);
    m_compiledRegex = nullptr;
    m_captureCount = 0;
    m_groupNumbers.clear();
}

// PCRE2_DOLLAR_ENDONLY makes "$" match only at the very end, not before a final line break; PCRE2
// ignores it under PCRE2_MULTILINE.
quint32 QMRegularExpression::pcreCompileOptions() const
{
    // PCRE2 rejects unknown escapes by default, which PCRE1 needed PCRE_EXTRA for.
    quint32 options = PCRE2_UTF | PCRE2_NO_UTF_CHECK | PCRE2_DUPNAMES | PCRE2_DOLLAR_ENDONLY;
    if (m_options & Caseless)
        options |= PCRE2_CASELESS;
    options |= (m_options & MultiLine) ? PCRE2_MULTILINE : PCRE2_DOTALL;
    return options;
}

quint32 QMRegularExpression::pcreNewlineConvention() const
{
    switch (m_options & NewlineMask) {
    case NewlineLF:
        return PCRE2_NEWLINE_LF;
    case NewlineCR:
        return PCRE2_NEWLINE_CR;
    case NewlineCRLF:
        return PCRE2_NEWLINE_CRLF;
    case NewlineAny:
        return PCRE2_NEWLINE_ANY;
    // Takes NewlineAnyCRLF and also bit combinations that have no name, such as 0x30.
    default:
        return PCRE2_NEWLINE_ANYCRLF;
    }
}

quint32 QMRegularExpression::pcreExecOptions() const
{
    // Subjects come from QString, so their UTF-8 is always valid.
    return PCRE2_NO_UTF_CHECK;
}

bool QMRegularExpression::compile()
{
    // Starts from nothing, so a failure leaves no old code, names or capture count behind.
    freeCompiled();
    pcre2_compile_context *context = pcre2_compile_context_create(nullptr);
    if (!context)
        return false;
    // The convention becomes part of the compiled code and must be set before pcre2_compile.
    pcre2_set_newline(context, pcreNewlineConvention());
    const QByteArray pattern = m_pattern.toUtf8();
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    m_compiledRegex =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()),
                      pcreCompileOptions(), &error, &errorOffset, context);
    pcre2_compile_context_free(context);
    if (!m_compiledRegex)
        return false;
    uint32_t count = 0;
    if (pcre2_pattern_info(m_compiledRegex, PCRE2_INFO_CAPTURECOUNT, &count) != 0 ||
        !readNameTable()) {
        // Code without its group data is not kept.
        freeCompiled();
        return false;
    }
    m_captureCount = count;
    // Without JIT support the interpreter matches; nothing else changes.
    pcre2_jit_compile(m_compiledRegex, PCRE2_JIT_COMPLETE);
    return true;
}

bool QMRegularExpression::readNameTable()
{
    uint32_t count = 0;
    uint32_t entrySize = 0;
    PCRE2_SPTR table = nullptr;
    if (pcre2_pattern_info(m_compiledRegex, PCRE2_INFO_NAMECOUNT, &count) != 0 ||
        pcre2_pattern_info(m_compiledRegex, PCRE2_INFO_NAMEENTRYSIZE, &entrySize) != 0 ||
        pcre2_pattern_info(m_compiledRegex, PCRE2_INFO_NAMETABLE, &table) != 0)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        PCRE2_SPTR entry = table + i * entrySize;
        // An entry is the group number in two bytes, high byte first, then the zero-terminated
        // name: 0x01 0x02 means group 258.
        const int number = (entry[0] << 8) | entry[1];
        m_groupNumbers[QString::fromUtf8(reinterpret_cast<const char *>(entry + 2))].append(number);
    }
    // Ascending order lets the search for the first group that took part simply run from the
    // front.
    for (QList<int> &numbers : m_groupNumbers)
        std::sort(numbers.begin(), numbers.end());
    return true;
}

bool QMRegularExpression::executeWithString(QStringView text) const
{
    return executeWithString(text, nullptr, {}, nullptr);
}

bool QMRegularExpression::executeWithString(QStringView text, QStringList *captureByIndexIn) const
{
    return executeWithString(text, captureByIndexIn, {}, nullptr);
}

bool QMRegularExpression::executeWithString(QStringView text, const QStringList &captureByKeys,
                                            Captures *in) const
{
    return executeWithString(text, nullptr, captureByKeys, in);
}

bool QMRegularExpression::executeWithString(QStringView text, QStringList *captureByIndexIn,
                                            const QStringList &byKeys, Captures *in) const
{
    // Emptied before anything can fail, so earlier captures do not survive a miss.
    if (captureByIndexIn)
        captureByIndexIn->clear();
    if (in)
        in->clear();

    // Held to the end of the method, since the offsets and the bytes they point into both live in
    // the scratch.
    ScratchLease scratch(*this);
    QByteArray &subject = scratch->subject;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    // requiredSpace is an upper bound; the buffer is then cut to the bytes really written and
    // keeps its capacity.
    subject.resize(encoder.requiredSpace(text.size()));
    subject.truncate(encoder.appendToBuffer(subject.data(), text) - subject.data());

    const auto match = [&](quint32 extraOptions) {
        return pcre2_match(m_compiledRegex, reinterpret_cast<PCRE2_SPTR>(subject.constData()),
                           PCRE2_SIZE(subject.size()), 0, pcreExecOptions() | extraOptions,
                           scratch->matchData, nullptr);
    };
    int result = match(0);
    // The JIT's stack is small; the interpreter keeps its state on the heap.
    if (result == PCRE2_ERROR_JIT_STACKLIMIT)
        result = match(PCRE2_NO_JIT);
    if (result == PCRE2_ERROR_NOMEMORY)
        throw QMMallocException();
    // Zero would mean too few offset pairs, which match data made from the pattern rules out. A
    // negative value is no match or some other error.
    if (result <= 0)
        return false;

    const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(scratch->matchData);
    // result is the highest group that took part plus one. For (a)|(b) on "b" it is 3, with group
    // 1 unset; on "a" it is 2, so group 2 is not looked up.
    const auto isSet = [&](int group) {
        return group < result && ovector[2 * group] != PCRE2_UNSET;
    };
    const auto groupText = [&](int group) {
        if (!isSet(group))
            return QString();
        const PCRE2_SIZE start = ovector[2 * group];
        // With \K inside a lookahead a match can start behind its end; the clamp makes that an
        // empty text instead of a negative length.
        const PCRE2_SIZE end = std::max(start, ovector[2 * group + 1]);
        if (start == end)
            return QStringLiteral("");
        return QString::fromUtf8(subject.constData() + start, qsizetype(end - start));
    };

    if (captureByIndexIn) {
        captureByIndexIn->reserve(qsizetype(m_captureCount) + 1);
        for (int group = 0; group <= int(m_captureCount); ++group)
            captureByIndexIn->append(groupText(group));
    }
    if (in) {
        for (const QString &name : byKeys) {
            const auto numbers = m_groupNumbers.constFind(name);
            // A name the pattern lacks gets no entry, while a known name whose groups took no part
            // gets a null text.
            if (numbers == m_groupNumbers.cend())
                continue;
            const auto taking = std::find_if(numbers->cbegin(), numbers->cend(), isSet);
            in->insert(name, taking == numbers->cend() ? QString() : groupText(*taking));
        }
    }
    return true;
}

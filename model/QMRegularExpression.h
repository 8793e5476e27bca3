#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

struct pcre2_real_code_8;

// A pattern compiled once in UTF-8 mode and matched once from the start of a
// text, answering whether it matched and, on request, the captured groups.
//
// Compile once and reuse: a match allocates nothing beyond the captured texts
// and the out list or dictionary. Matching is safe from several threads at once; the
// expression's scratch buffers serve one match at a time and a concurrent
// match takes its own.
//
// Captures: a group that did not take part is a null QString (the null
// marker); a group that matched nothing is an empty, non-null QString.
// Out lists and dictionaries are cleared first and stay empty without a match.
// Allocation failure while matching throws QMMallocException.
class QMRegularExpression
{
public:
    enum Option : qint32
    {
        Caseless = 0x1,
        // "^" and "$" also at line breaks; without it "." matches line breaks too.
        MultiLine = 0x4,
        NewlineMask = 0xF0,
        NewlineLF = 0x10,
        NewlineCR = 0x20,
        NewlineCRLF = 0x40,
        NewlineAnyCRLF = 0x70,
        NewlineAny = 0xF0,
    };

    using Captures = QHash<QString, QString>;

    // initWithPattern:options: and the class operations built on it; null when
    // the pattern does not compile.
    static std::unique_ptr<QMRegularExpression> expressionWithPattern(const QString &pattern,
                                                                      qint32 options = 0);
    ~QMRegularExpression();
    QMRegularExpression(const QMRegularExpression &) = delete;
    QMRegularExpression &operator=(const QMRegularExpression &) = delete;

    QString pattern() const { return m_pattern; }
    qint32 options() const { return m_options; }
    unsigned captureCount() const { return m_captureCount; }
    // Stored and answered only; not owned.
    void *delegate() const { return m_delegate; }
    void setDelegate(void *delegate) { m_delegate = delegate; }

    // (Re)compiles the pattern; false when it does not compile. Not while a match runs.
    bool compile();
    quint32 pcreCompileOptions() const;
    // The newline convention goes to the compile context in PCRE2, not to the match.
    quint32 pcreNewlineConvention() const;
    quint32 pcreExecOptions() const;

    bool executeWithString(QStringView text) const;
    // Group 0 (the whole match) and every capture group in number order.
    bool executeWithString(QStringView text, QStringList *captureByIndexIn) const;
    // Each asked name the pattern knows; with duplicate names the first group
    // of that name that took part counts.
    bool executeWithString(QStringView text, const QStringList &captureByKeys, Captures *in) const;
    bool executeWithString(QStringView text, QStringList *captureByIndexIn,
                           const QStringList &byKeys, Captures *in) const;

private:
    struct Scratch;
    class ScratchLease;

    QMRegularExpression(const QString &pattern, qint32 options);
    void freeCompiled();
    bool readNameTable();

    QString m_pattern;
    qint32 m_options = 0;
    pcre2_real_code_8 *m_compiledRegex = nullptr;
    unsigned m_captureCount = 0;
    void *m_delegate = nullptr;
    // Group numbers of each name, ascending; several under a duplicate name.
    QHash<QString, QList<int>> m_groupNumbers;
    mutable std::unique_ptr<Scratch> m_scratch;
    mutable std::atomic_flag m_scratchBusy;
};

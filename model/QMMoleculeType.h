/*
 * Represents each kind by its own flag together with those of the broader kinds it belongs to, so
 * that a test for a broad kind also holds for the narrower ones. The is-methods compare against
 * such complete sets, and the kind methods pass the same set to moleculeTypeWithNewFlags with a
 * mask of what may remain beside it. Text and flags travel together: string() prefers the custom
 * text and falls back on a name made from the flags.
 */
#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

// What kind of molecule a sequence is: a set of flags plus the text a user or
// a file gave, kept so that what was read is written back unchanged.
// An immutable value: every transformation gives a new type.
//
// The class operations moleculeType, proteinMoleculeType, genomicDNAMoleculeType,
// messengerRNAMoleculeType and moleculeTypeWithString: are the same operations
// on the unknown type, QMMoleculeType().
class QMMoleculeType
{
public:
    // A single bit is not a complete kind: messenger RNA is 0x80 | 0x10 | 0x2 = 0x92. The
    // is-methods and kind methods below spell these sums out as numbers, so a changed value here
    // has to be carried into them.
    enum Flag : quint32 {
        // Independent of the kind: every compatibility mask below keeps this bit, so a change of
        // kind does not lose it.
        Circular = 0x1,
        NucleicAcid = 0x2,
        Protein = 0x4,
        DNA = 0x8,
        RNA = 0x10,
        GenomicDNA = 0x20,
        ComplementaryDNA = 0x40,
        MessengerRNA = 0x80,
        NonCodingRNA = 0x100,
        SmallCytoplasmicRNA = 0x200,
        // Without PreRNA, SmallNuclearRNA or SmallNucleolarRNA beside it, this stands for
        // heterogeneous nuclear RNA.
        NuclearRNA = 0x400,
        TransferRNA = 0x800,
        RibosomalRNA = 0x1000,
        // Used on top of SmallCytoplasmicRNA, so a microRNA also answers isSmallCytoplasmicRNA.
        MicroRNA = 0x2000,
        PreRNA = 0x4000,
        SmallNuclearRNA = 0x8000,
        SmallNucleolarRNA = 0x10000,
    };

    // No flags and a null text: the unknown type.
    QMMoleculeType() = default;
    // A null text means no custom text.
    QMMoleculeType(quint32 flags, const QString &string) : m_string(string), m_flags(flags) {}
    static QMMoleculeType unknownMoleculeType() { return {}; }

    quint32 flags() const { return m_flags; }
    // A type with only Circular set is not unknown.
    bool isUnknown() const { return m_flags == 0; }
    bool isCircular() const { return has(0x1); }
    bool isNucleicAcid() const { return has(0x2); }
    bool isProtein() const { return has(0x4); }
    bool isDNA() const { return has(0xA); }
    bool isRNA() const { return has(0x12); }
    bool isGenomicDNA() const { return has(0x2A); }
    bool isComplementaryDNA() const { return has(0x4A); }
    bool isMessengerRNA() const { return has(0x92); }
    bool isNonCodingRNA() const { return has(0x112); }
    bool isSmallCytoplasmicRNA() const { return has(0x312); }
    // Also true for pre-RNA, small nuclear and small nucleolar RNA, whose sets include 0x512.
    bool isHeterogeneousNuclearRNA() const { return has(0x512); }
    bool isTransferRNA() const { return has(0x912); }
    bool isRibosomalRNA() const { return has(0x1112); }
    bool isMicroRNA() const { return has(0x2312); }
    bool isPreRNA() const { return has(0x4512); }
    bool isSmallNuclearRNA() const { return has(0x8512); }
    bool isSmallNucleolarRNA() const { return has(0x10512); }

    // newFlags is the full set of the wanted kind; compatibleFlags must include it, or part of the
    // new kind would be masked away again.
    QMMoleculeType moleculeTypeWithNewFlags(quint32 newFlags, quint32 compatibleFlags) const;
    QMMoleculeType nucleicAcidMoleculeType() const { return moleculeTypeWithNewFlags(0x2, 0x1E7FB); }
    // Only Circular survives beside Protein, since 0x5 = 0x4 | 0x1.
    QMMoleculeType proteinMoleculeType() const { return moleculeTypeWithNewFlags(0x4, 0x5); }
    // 0x6B leaves room for GenomicDNA and ComplementaryDNA next to the DNA set and Circular.
    QMMoleculeType dnaMoleculeType() const { return moleculeTypeWithNewFlags(0xA, 0x6B); }
    QMMoleculeType rnaMoleculeType() const { return moleculeTypeWithNewFlags(0x12, 0x1E793); }
    QMMoleculeType genomicDNAMoleculeType() const { return moleculeTypeWithNewFlags(0x2A, 0x2B); }
    QMMoleculeType complementaryDNAMoleculeType() const { return moleculeTypeWithNewFlags(0x4A, 0x4B); }
    QMMoleculeType messengerRNAMoleculeType() const { return moleculeTypeWithNewFlags(0x92, 0x93); }
    QMMoleculeType nonCodingRNAMoleculeType() const { return moleculeTypeWithNewFlags(0x112, 0x1E713); }
    // The mask also admits MicroRNA, the narrower kind of this one.
    QMMoleculeType smallCytoplasmicRNAMoleculeType() const { return moleculeTypeWithNewFlags(0x312, 0x2313); }
    QMMoleculeType heterogeneousNuclearRNAMoleculeType() const { return moleculeTypeWithNewFlags(0x512, 0x1C513); }
    QMMoleculeType transferRNAMoleculeType() const { return moleculeTypeWithNewFlags(0x912, 0x913); }
    QMMoleculeType ribosomalRNAMoleculeType() const { return moleculeTypeWithNewFlags(0x1112, 0x1113); }
    QMMoleculeType microRNAMoleculeType() const { return moleculeTypeWithNewFlags(0x2312, 0x2313); }
    QMMoleculeType preRNAMoleculeType() const { return moleculeTypeWithNewFlags(0x4512, 0x4513); }
    QMMoleculeType smallNuclearRNAMoleculeType() const { return moleculeTypeWithNewFlags(0x8512, 0x8513); }
    QMMoleculeType smallNucleolarRNAMoleculeType() const { return moleculeTypeWithNewFlags(0x10512, 0x10513); }
    // Puts "Circular " before a custom text; a type that is circular already comes back unchanged.
    QMMoleculeType circularMoleculeType() const;
    QMMoleculeType nonCircularMoleculeType() const;
    QMMoleculeType moleculeTypeWithString(const QString &text) const;
    // Gives the broader of two related types, else a type of their common flags.
    QMMoleculeType combineMoleculeType(const QMMoleculeType &other) const;

    // Null when there is no custom text.
    QString customString() const { return m_string; }
    QString standardString() const;
    // The custom text when there is one, else the standard name: what files hold.
    QString string() const { return m_string.isNull() ? standardString() : m_string; }
    QString shortString() const;
    QString description() const;

    bool isEqualToMoleculeType(const QMMoleculeType &other) const;
    friend bool operator==(const QMMoleculeType &a, const QMMoleculeType &b) { return a.isEqualToMoleculeType(b); }
    size_t hash() const;

private:
    // True only when all the given bits are set, not just some of them.
    bool has(quint32 bits) const { return (m_flags & bits) == bits; }

    // Null and empty differ: an empty, non-null text counts as custom and string() returns it.
    QString m_string;
    quint32 m_flags = 0;
};

// Lets the type be a key of QHash and QSet; it must agree with operator==, which hash() takes care
// of.
inline size_t qHash(const QMMoleculeType &type, size_t seed = 0) { return qHash(type.hash(), seed); }

// Allows the type inside a QVariant, which is how QMSequence hands it out by property key.
Q_DECLARE_METATYPE(QMMoleculeType)

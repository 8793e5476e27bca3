#pragma once

#include <QByteArrayView>

#include <bitset>

namespace platform {

// A set of byte values; residues and the native formats are one byte a character.
class CharacterSet
{
public:
    CharacterSet() = default;
    static CharacterSet withCharacters(QByteArrayView characters);
    static CharacterSet withRange(unsigned char first, unsigned char last);

    bool contains(unsigned char c) const { return m_bits.test(c); }
    void add(unsigned char c) { m_bits.set(c); }
    void addCharacters(QByteArrayView characters);
    void remove(unsigned char c) { m_bits.reset(c); }
    CharacterSet inverted() const;
    CharacterSet united(const CharacterSet &other) const;
    bool isEmpty() const { return m_bits.none(); }
    int count() const { return int(m_bits.count()); }
    friend bool operator==(const CharacterSet &, const CharacterSet &) = default;

private:
    std::bitset<256> m_bits;
};

} // namespace platform

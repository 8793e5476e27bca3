/*
 * Builds sets of byte values from listed bytes or a range, and derives complements and unions as
 * new sets, leaving the operands unchanged.
 */
#include "platform/CharacterSet.h"

namespace platform {

CharacterSet CharacterSet::withCharacters(QByteArrayView characters)
{
    CharacterSet set;
    set.addCharacters(characters);
    return set;
}

CharacterSet CharacterSet::withRange(unsigned char first, unsigned char last)
{
    CharacterSet set;
    // The wider counter lets the loop end when last is 255, where an unsigned char would wrap to
    // 0. A first above last gives an empty set.
    for (unsigned c = first; c <= last; ++c)
        set.add(static_cast<unsigned char>(c));
    return set;
}

void CharacterSet::addCharacters(QByteArrayView characters)
{
    // Where char is signed, byte 0xE9 reads as -23; the cast restores 233.
    for (char c : characters)
        add(static_cast<unsigned char>(c));
}

CharacterSet CharacterSet::inverted() const
{
    CharacterSet set;
    set.m_bits = ~m_bits;
    return set;
}

CharacterSet CharacterSet::united(const CharacterSet &other) const
{
    CharacterSet set;
    set.m_bits = m_bits | other.m_bits;
    return set;
}

} // namespace platform

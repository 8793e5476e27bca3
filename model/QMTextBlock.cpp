/*
 * Copies short Latin-1 texts into shared blocks of characters, and leaves empty texts and those
 * over 256 bytes to the general decoder.
 */
#include "model/QMTextBlock.h"

#include "platform/Latin1.h"

QString QMTextBlock::decode(QByteArrayView latin1)
{
    constexpr qsizetype blockSize = 8192;
    constexpr qsizetype largest = 256;
    const qsizetype size = latin1.size();
    if (size == 0 || size > largest)
        return platform::Latin1::decode(latin1);
    // The extra place holds the terminating zero: 31 texts of 256 characters take 7967 places, and
    // a 32nd starts a new block.
    if (m_block.isNull() || m_used + size + 1 > m_block.size()) {
        m_block = QString(blockSize, Qt::Uninitialized);
        m_used = 0;
    }
    // Room no text holds yet, so writing there changes none of them.
    char16_t *out = m_block.data_ptr().data() + m_used;
    for (qsizetype i = 0; i < size; ++i)
        out[i] = uchar(latin1[i]);
    out[size] = u'\0';
    m_used += size + 1;
    QString text = m_block;
    text.data_ptr().setBegin(out);
    text.data_ptr().size = size;
    return text;
}

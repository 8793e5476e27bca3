#pragma once

#include <QByteArrayView>
#include <QString>

// Short Latin-1 texts of many records decoded one after the other into shared blocks of
// characters, each text sharing its block, instead of one allocation each: a file of many
// small records then costs few allocations for their names and descriptions. A block lives
// as long as a text of it does; a text that is edited copies itself out first. One thread
// each.
class QMTextBlock
{
public:
    QString decode(QByteArrayView latin1);

private:
    QString m_block;
    qsizetype m_used = 0;
};

#pragma once

#include "platform/PrintInfo.h"

#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

// Paper of 500 by 700 points with margins of 50: a printable area of 400 by 600; printed to
// the PDF file when one is named.
inline platform::PrintInfo printInfo(const QString &pdf = QString(), QSizeF paper = {500, 700},
                                     double margin = 50)
{
    platform::PrintInfo info;
    info.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Point), QPageLayout::Portrait,
                                   QMarginsF(), QPageLayout::Point));
    info.setMargins(QMarginsF(margin, margin, margin, margin));
    info.setOutputFileName(pdf);
    return info;
}

inline int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

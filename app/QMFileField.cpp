/*
 * Holds a list of URLs behind a line edit and rewrites text, placeholder and icon from it whenever
 * the value or the editing state changes. Typed text passes through the formatter in endEditing(),
 * dropped data through urlsForDrop(); on success both replace the list and emit actionSent(),
 * while setURLs() alone emits nothing. The editing state follows the focus and selects the editing
 * string or the display string.
 */
#include "app/QMFileField.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeData>
#include <QMimeDatabase>

namespace {

const QString MozURLType = QStringLiteral("text/x-moz-url");

// text/x-moz-url: UTF-16 lines, alternately an address and its title.
QStringList mozURLTexts(const QMimeData &data)
{
    const QByteArray bytes = data.data(MozURLType);
    // The length is counted in 16-bit units, so 10 bytes give 5 and an odd last byte is dropped.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    const QStringList lines = text.split(u'\n');
    QStringList addresses;
    // Steps over the titles: of four lines, 0 and 2 are taken.
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const QString line = lines.at(i).trimmed().remove(QChar(0));
        if (!line.isEmpty())
            addresses.append(line);
    }
    return addresses;
}

QIcon iconForURL(const QUrl &url)
{
    QFileIconProvider provider;
    if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile())) {
        const QIcon icon = provider.icon(QFileInfo(url.toLocalFile()));
        if (!icon.isNull())
            return icon;
    }
    // Only the name's extension is matched, so this works for remote and missing files too.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(url.fileName(), QMimeDatabase::MatchExtension);
    const QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    return icon.isNull() ? provider.icon(QAbstractFileIconProvider::File) : icon;
}

} // namespace

QMFileField::QMFileField(QWidget *parent) : QLineEdit(parent)
{
    setAcceptDrops(true);
    // The placeholders are drawn in the disabled text colour.
    QPalette colours = palette();
    colours.setColor(QPalette::PlaceholderText, colours.color(QPalette::Disabled, QPalette::Text));
    setPalette(colours);
    m_iconAction = addAction(QIcon(), QLineEdit::LeadingPosition);
    m_iconAction->setVisible(false);
    connect(this, &QLineEdit::editingFinished, this, &QMFileField::endEditing);
    showValue();
}

void QMFileField::setURLs(const QList<QUrl> &urls)
{
    m_urls = urls;
    showValue();
}

void QMFileField::showValue()
{
    const QVariant value = QVariant::fromValue(m_urls);
    // setText() also clears the modified flag, so showing the value never counts as an edit.
    setText(m_editing ? m_formatter.editingStringForObjectValue(value)
                      : m_formatter.stringForObjectValue(value));
    setPlaceholderText(m_formatter.placeholderForObjectValue(value).value_or(QString()));
    const bool oneAddress = m_urls.size() == 1;
    m_iconAction->setVisible(oneAddress);
    if (oneAddress)
        m_iconAction->setIcon(iconForURL(m_urls.first()));
}

// A pop-up (the context menu) taking the focus leaves the edit as it is.
void QMFileField::focusInEvent(QFocusEvent *event)
{
    // After a pop-up closes, m_editing is still true, and the text typed so far is not
    // overwritten.
    if (event->reason() != Qt::PopupFocusReason && !m_editing) {
        m_editing = true;
        showValue();
    }
    QLineEdit::focusInEvent(event);
}

void QMFileField::focusOutEvent(QFocusEvent *event)
{
    // The base class goes first because it emits editingFinished: endEditing() must read the typed
    // text before showValue() replaces it.
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) {
        m_editing = false;
        showValue();
    }
}

void QMFileField::keyPressEvent(QKeyEvent *event)
{
    // The base class handles Return first, so the edit is committed before the focus moves. The
    // focus test covers a slot that has already moved it elsewhere.
    QLineEdit::keyPressEvent(event);
    // Return ends the edit and goes on to the next control.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && hasFocus())
        focusNextChild();
}

void QMFileField::endEditing()
{
    // Leaving the field untouched ends here, without an action. So does a second editingFinished
    // when the focus moves on after Return.
    if (!isModified())
        return;
    setModified(false);
    QVariant value;
    QString error;
    if (!m_formatter.getObjectValue(&value, text(), &error)) {
        // A text that is no address leaves the value as it was.
        QApplication::beep();
        showValue();
        return;
    }
    m_urls = value.value<QList<QUrl>>();
    showValue();
    emit actionSent();
}

bool QMFileField::isAcceptablePath(const QString &path) const
{
    const QFileInfo info(path);
    // The file system decides only when directories are excluded; the path must then exist and be
    // no directory.
    return m_allowDirectory || (info.exists() && !info.isDir());
}

std::optional<QList<QUrl>> QMFileField::acceptedURLs(const QList<QUrl> &urls) const
{
    // Counted before filtering: without allowMulti two addresses are refused even if only one of
    // them would be acceptable.
    if (!m_allowMulti && urls.size() != 1)
        return std::nullopt;
    QList<QUrl> taken;
    for (const QUrl &url : urls) {
        // Unsuitable entries are dropped and the rest kept; the drop is refused only when none
        // remain.
        if (url.isValid() && (!url.isLocalFile() || isAcceptablePath(url.toLocalFile())))
            taken.append(url);
    }
    if (taken.isEmpty())
        return std::nullopt;
    return taken;
}

std::optional<QList<QUrl>> QMFileField::urlsForDrop(const QMimeData &data) const
{
    // This format takes precedence over a URL list in the same data, and its result is final even
    // when it is a refusal.
    if (data.hasFormat(MozURLType)) {
        QList<QUrl> urls;
        for (const QString &text : mozURLTexts(data))
            urls.append(QUrl(text, QUrl::StrictMode));
        return acceptedURLs(urls);
    }
    if (!data.hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data.urls();
    // True for an empty list as well, which acceptedURLs() then refuses. Lists mixing files and
    // links fall through to the refusal at the end.
    const bool allFiles =
        std::all_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
    if (allFiles)
        return acceptedURLs(urls);
    // A single link to something other than a file is taken as it is.
    if (urls.size() == 1 && urls.first().isValid())
        return urls;
    return std::nullopt;
}

void QMFileField::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the formats are checked here; the addresses themselves are judged at the drop.
    if (!event->mimeData()->hasUrls() && !event->mimeData()->hasFormat(MozURLType)) {
        event->ignore();
        return;
    }
    useDropColor();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QMFileField::dragMoveEvent(QDragMoveEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QMFileField::dragLeaveEvent(QDragLeaveEvent *event)
{
    restoreColor();
    QLineEdit::dragLeaveEvent(event);
}

void QMFileField::dropEvent(QDropEvent *event)
{
    // Comes before the check, so a refused drop also gets its normal colours back.
    restoreColor();
    const std::optional<QList<QUrl>> urls = urlsForDrop(*event->mimeData());
    if (!urls) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setURLs(*urls);
    emit actionSent();
}

void QMFileField::useDropColor()
{
    // A second enter without a leave would otherwise save the drop colour as the previous one.
    restoreColor();
    QPalette colours = palette();
    m_previousBackgroundColor = colours.color(QPalette::Base);
    m_previousTextColor = colours.color(QPalette::Text);
    colours.setColor(QPalette::Base, QColor::fromRgbF(0.93f, 0.93f, 0.93f));
    setPalette(colours);
}

void QMFileField::restoreColor()
{
    QPalette colours = palette();
    if (m_previousBackgroundColor)
        colours.setColor(QPalette::Base, *m_previousBackgroundColor);
    if (m_previousTextColor)
        colours.setColor(QPalette::Text, *m_previousTextColor);
    setPalette(colours);
    // Emptied so that a further call changes no colour.
    m_previousBackgroundColor.reset();
    m_previousTextColor.reset();
}

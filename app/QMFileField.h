#pragma once

#include "app/QMURLArrayFormatter.h"

#include <QColor>
#include <QLineEdit>
#include <QList>
#include <QUrl>

#include <optional>

class QMimeData;

// A field whose value is a list of file addresses, chosen by typing a path or an address or
// by dropping files or links (text/uri-list, text/x-moz-url) on it. It shows one file by its
// name and icon, none or several by a placeholder. Typing Return, leaving the field after an
// edit and a successful drop send its action (actionSent()), so its owner reacts alike.
class QMFileField : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool allowDirectory READ allowDirectory WRITE setAllowDirectory)
    Q_PROPERTY(bool allowMulti READ allowMulti WRITE setAllowMulti)

public:
    explicit QMFileField(QWidget *parent = nullptr);

    bool allowDirectory() const { return m_allowDirectory; }
    void setAllowDirectory(bool allow) { m_allowDirectory = allow; }
    bool allowMulti() const { return m_allowMulti; }
    void setAllowMulti(bool allow) { m_allowMulti = allow; }

    QList<QUrl> urls() const { return m_urls; }
    void setURLs(const QList<QUrl> &urls);
    const QMURLArrayFormatter &formatter() const { return m_formatter; }

    // What a drop of the data would make the value; none when it is refused.
    std::optional<QList<QUrl>> urlsForDrop(const QMimeData &data) const;

signals:
    void actionSent();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool isAcceptablePath(const QString &path) const;
    std::optional<QList<QUrl>> acceptedURLs(const QList<QUrl> &urls) const;
    void showValue();
    void endEditing();
    void useDropColor();
    void restoreColor();

    QMURLArrayFormatter m_formatter;
    QList<QUrl> m_urls;
    bool m_allowDirectory = true;
    bool m_allowMulti = true;
    bool m_editing = false;
    std::optional<QColor> m_previousBackgroundColor;
    std::optional<QColor> m_previousTextColor;
    QAction *m_iconAction = nullptr;
};

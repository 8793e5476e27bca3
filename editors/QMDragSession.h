#pragma once

#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

class QTimer;

// A mouse drag as the editors run it: from the press to the release, periodic events first
// after 0.1 s and then every 0.1 s act on the latest dragged point, so the work follows the
// pointer at a steady beat however fast the pointer moves.
class QMDragSession : public QObject
{
    Q_OBJECT

public:
    using Tick = std::function<void(const QPointF &point)>;

    explicit QMDragSession(QObject *parent = nullptr);

    // Starts a drag whose periodic events hand the latest dragged point to tick.
    void begin(Tick tick);
    // A dragged point, kept until a later one replaces it.
    void dragTo(const QPointF &point);
    // Ends the drag; answers whether the pointer was dragged at all.
    bool end();
    bool isActive() const { return m_timer != nullptr; }
    bool wasDragged() const { return m_point.has_value(); }
    // One periodic event; nothing until the pointer was dragged.
    void tick();

private:
    QTimer *m_timer = nullptr;
    Tick m_tick;
    std::optional<QPointF> m_point;
};

#include "editors/QMDragSession.h"

#include <QTimer>

namespace {

constexpr int PeriodMilliseconds = 100;

} // namespace

QMDragSession::QMDragSession(QObject *parent) : QObject(parent) {}

void QMDragSession::begin(Tick tick)
{
    m_tick = std::move(tick);
    m_point.reset();
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(PeriodMilliseconds);
        connect(m_timer, &QTimer::timeout, this, &QMDragSession::tick);
    }
    m_timer->start();
}

void QMDragSession::dragTo(const QPointF &point)
{
    if (m_timer)
        m_point = point;
}

bool QMDragSession::end()
{
    const bool dragged = wasDragged();
    // The drag may end from its own periodic event.
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
    }
    m_timer = nullptr;
    m_point.reset();
    m_tick = nullptr;
    return dragged;
}

void QMDragSession::tick()
{
    if (!m_timer || !m_point || !m_tick)
        return;
    // The work may end the drag, which lets go of the handler.
    const Tick tick = m_tick;
    tick(*m_point);
}

/*
 * Backs each repeating callback with a precise QTimer owned by owner_ and found in timers_ by its
 * id; Cancel drops the entry and stops the timer before deleting it later.
 */
#include "qt/QtScheduler.h"

#include <QTimer>

#include <utility>

namespace tavrisk::qt {

QtScheduler::QtScheduler() = default;

QtScheduler::~QtScheduler() = default;

Scheduler::TimerId QtScheduler::StartRepeating(int intervalMs, std::function<void()> fire) {
    auto* timer = new QTimer(&owner_);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, timer, [fire = std::move(fire)] { fire(); });
    // Ids only count up, so a stale id never cancels a newer timer.
    const TimerId id = nextId_++;
    timers_.emplace(id, timer);
    timer->start();
    return id;
}

void QtScheduler::Cancel(TimerId id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) {
        return;
    }
    QTimer* timer = it->second;
    timers_.erase(it);
    // The timer may be the one whose timeout is running right now.
    timer->stop();
    timer->deleteLater();
}

}  // namespace tavrisk::qt

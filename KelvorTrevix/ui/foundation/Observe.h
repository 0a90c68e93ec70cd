#pragma once
// How views watch the models: a connection to a model signal that ends with the view.
#include <boost/signals2/signal.hpp>

#include <QObject>

#include <functional>

namespace KelvorTrevix::ui {

// Calls `refresh` once at the next event-loop turn after any number of fires of `signal` in
// this one, and never after `owner` is destroyed. The model may die before the owner.
// GUI thread (the models' executor).
void observe(QObject* owner, boost::signals2::signal<void()>& signal, std::function<void()> refresh);

// Calls `refresh` inside every fire, for the few views that must see each store.
void observeEach(QObject* owner, boost::signals2::signal<void()>& signal, std::function<void()> refresh);

// Ends at once every observation of `view` and of the objects below it, a refresh already due
// included: for a view that is done but freed later.
void stopObserving(QObject* view);

} // namespace KelvorTrevix::ui

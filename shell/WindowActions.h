#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <string>

class QAction;
class QActionGroup;

namespace shell {

// The window's commands as actions with their captions, shortcuts and
// hints, known by name: the menus, the toolbar and the tests find them so,
// and separators and toolbar widgets are registered beside them. The window
// connects them to the objects that carry the commands out.
class TWindowActions : public QObject {
public:
    explicit TWindowActions(QObject* window);

    // The action of that name; none when there is no such action.
    QAction* action(const char* name) const;
    void add(const char* name, QAction* action);
    // The five font sizes, each with its size as data, one checked.
    QActionGroup* Sizes() const { return sizes_; }

    // What a compiled web offers of them: never the authoring commands;
    // copying, printing, Print All, the view's fonts and colours and the
    // side panel as its flags allow.
    void Offer(std::uint16_t webFlags);

private:
    std::map<std::string, QAction*> actions_;
    QActionGroup* sizes_ = nullptr;
};

} // namespace shell

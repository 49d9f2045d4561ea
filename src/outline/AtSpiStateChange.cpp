#include "outline/AtSpiStateChange.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace plenwick {

namespace {

// An element as AT-SPI names one: the bus name of its program and its object path.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference) {
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace

} // namespace plenwick

Q_DECLARE_METATYPE(plenwick::ObjectReference)

namespace plenwick {

bool sendAtSpiStateChange(QAccessibleInterface* element, const QString& state, bool on) {
    if (!element || !element->isValid() || !QAccessible::isActive()) return false;
    // The connection Qt's bridge opened to the accessibility bus, by its name.
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected()) return false;
    static const QMetaType registered = qDBusRegisterMetaType<ObjectReference>();
    (void)registered;
    // The paths the bridge gives elements: by their unique id.
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(element));
    const ObjectReference self{bus.baseService(), QDBusObjectPath(path)};
    const ObjectReference root{bus.baseService(), QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    signal.setArguments({state, on ? 1 : 0, 0, QVariant::fromValue(QDBusVariant(QVariant::fromValue(self))),
                         QVariant::fromValue(root)});
    return bus.send(signal);
}

} // namespace plenwick

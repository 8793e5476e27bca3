#pragma once

#include <QString>
#include <QVarLengthArray>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// What a notification announces, as a typed value that observers who know its type read
// directly; the dictionary form serves those that do not.
class NotificationPayload
{
public:
    virtual ~NotificationPayload() = default;
    // None where a plain notification would carry no user info.
    virtual std::optional<QVariantMap> userInfo() const = 0;
};

struct Notification
{
    Notification(QString name, const void *object, std::optional<QVariantMap> userInfo)
        : name(std::move(name)), object(object), m_userInfo(std::move(userInfo))
    {
    }
    // Every observer of one post is handed the same payload object.
    Notification(QString name, const void *object,
                 std::shared_ptr<const NotificationPayload> payload)
        : name(std::move(name)), object(object), m_payload(std::move(payload))
    {
    }

    // No user info differs from an empty one: "no user info" means the whole object changed.
    std::optional<QVariantMap> userInfo() const
    {
        return m_payload ? m_payload->userInfo() : m_userInfo;
    }
    // The typed payload when it is one of the given type, else none.
    template <typename Payload> std::shared_ptr<const Payload> payload() const
    {
        return std::dynamic_pointer_cast<const Payload>(m_payload);
    }

    QString name;
    const void *object = nullptr;

private:
    std::optional<QVariantMap> m_userInfo;
    std::shared_ptr<const NotificationPayload> m_payload;
};

using NotificationHandler = std::function<void(const Notification &)>;

class NotificationCenter;

// Unregisters its observation when destroyed or reset.
class ObserverToken
{
public:
    ObserverToken() = default;
    ObserverToken(ObserverToken &&other) noexcept;
    ObserverToken &operator=(ObserverToken &&other) noexcept;
    ObserverToken(const ObserverToken &) = delete;
    ObserverToken &operator=(const ObserverToken &) = delete;
    ~ObserverToken() { reset(); }

    void reset();
    bool isActive() const { return m_center != nullptr; }

private:
    friend class NotificationCenter;
    ObserverToken(NotificationCenter *center, quint64 id, const void *object)
        : m_center(center), m_id(id), m_object(object)
    {
    }

    NotificationCenter *m_center = nullptr;
    quint64 m_id = 0;
    // Where the center files the registration, so that ending it needs no index of ids.
    const void *m_object = nullptr;
};

// Synchronous notifications on the main thread. Observers are called in the
// order they registered, over a snapshot taken when the post begins; one
// removed during delivery is skipped, and handlers may post again.
class NotificationCenter
{
public:
    static NotificationCenter &defaultCenter();

    // A null name matches every name; a null object matches every object.
    [[nodiscard]] ObserverToken addObserver(const void *observer, const QString &name,
                                            const void *object, NotificationHandler handler);
    void removeObserver(const void *observer);
    void removeObserver(const void *observer, const QString &name, const void *object);

    void post(const QString &name, const void *object,
              std::optional<QVariantMap> userInfo = std::nullopt);
    void post(const QString &name, const void *object,
              std::shared_ptr<const NotificationPayload> payload);
    void post(const Notification &notification);

private:
    friend class ObserverToken;
    struct Entry
    {
        quint64 id;
        const void *observer;
        QString name;
        const void *object;
        NotificationHandler handler;
        bool alive = true;
    };
    // Most objects are watched for a will and a did notification: room for two in place.
    using EntryList = QVarLengthArray<std::shared_ptr<Entry>, 2>;

    void removeById(quint64 id, const void *object);
    template <typename Pred> void removeWhere(Pred pred);

    quint64 m_nextId = 1;
    // Entries by the object they watch (null for any object), each list in registration
    // order, so that posting costs what the object's own observers cost, however many
    // objects are watched. The standard table hashes an address to itself, so objects made
    // one after another (a freshly read record and its features) fill neighbouring buckets
    // and registering thousands of them stays cheap.
    std::unordered_map<const void *, EntryList> m_byObject;
};

} // namespace platform

#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace platform {

// Turns a bound value into what a control shows, and back where that makes sense. Interface
// files name transformers; the application registers them by name before its first window.
// None (an invalid QVariant) stands for "no value". Main thread only.
class ValueTransformer
{
public:
    virtual ~ValueTransformer() = default;

    virtual QVariant transformedValue(const QVariant &value) const = 0;
    virtual bool allowsReverseTransformation() const { return false; }
    // None unless the transformer transforms back.
    virtual QVariant reverseTransformedValue(const QVariant &value) const
    {
        Q_UNUSED(value)
        return {};
    }

    // A name registered again takes the new transformer; none removes the name.
    static void setValueTransformer(std::shared_ptr<ValueTransformer> transformer,
                                    const QString &forName);
    static std::shared_ptr<ValueTransformer> valueTransformerForName(const QString &name);
    static QStringList valueTransformerNames();

protected:
    // The elements of a list value (a text is no list); none for anything else.
    static std::optional<QVariantList> listValue(const QVariant &value);
};

} // namespace platform

#pragma once
// A small expression-binding engine: a managed binding copies a property of its input object
// (scope "ori") to a property of its output object (scope "dest") whenever the input object is
// notified of a change. Expressions are a scope followed by a property path ("ori.Value",
// "dest.Font.Name"); the path's inner names are object properties. Anything else is refused
// with EBindingError. A binding whose input or output component is freed stops copying.
// Bindings live on the main thread.
//
//   TBindingExpression B(&Item, &Label, "ori.Value", "dest.Caption");
//   TBindings::Notify(&Item);   // Label's Caption now holds Item's Value
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"

TARNEX_DECLARE_EXCEPTION(EBindingError, Exception)

class TComponent;

class TBindingExpression {
public:
    // Checks both expressions (EBindingError) and registers the binding; nothing is copied yet.
    TBindingExpression(TObject* Ori, TObject* Dest, const QString& OriExpression,
                       const QString& DestExpression);
    ~TBindingExpression();
    TBindingExpression(const TBindingExpression&) = delete;
    TBindingExpression& operator=(const TBindingExpression&) = delete;

    TObject* Ori() const { return FOri; }
    TObject* Dest() const { return FDest; }
    // Copies the input property to the output property now; nothing once either object went.
    void Evaluate();
    // An object of the binding is being freed.
    void Dropped(const TObject* Object);

private:
    TObject* FOri;
    TObject* FDest;
    QStringList FOriPath;
    QStringList FDestPath;
    // Hears when a component input or output is freed.
    std::unique_ptr<TComponent> FGuard;
};

namespace TBindings {
// Evaluates every binding whose input object is Ori, in the order they were made.
void Notify(TObject* Ori);
}  // namespace TBindings

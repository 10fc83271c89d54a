/*
 * Copies a property of one object to a property of another when Notify is called with the source
 * object. A binding checks both paths when it is constructed, enters a registry shared by the
 * whole process and leaves it when destroyed; Notify evaluates the registered bindings whose root
 * source is the given object. The paths are resolved afresh at each evaluation, so replaced inner
 * objects are followed. A guard component reports destroyed ends, after which Evaluate does
 * nothing.
 */
#include "platform/classes/Bindings.h"

#include <algorithm>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"

namespace {

// Receives the destruction notices on behalf of its binding, which holds it in FGuard.
class TBindingGuard : public TComponent {
public:
    explicit TBindingGuard(TBindingExpression* Binding) : FBinding(Binding) {}
    void Notification(TComponent* AComponent, TOperation Operation) override {
        if (Operation == opRemove) {
            FBinding->Dropped(AComponent);
        }
        TComponent::Notification(AComponent, Operation);
    }

private:
    TBindingExpression* FBinding;
};

std::vector<TBindingExpression*>& Registry() {
    static std::vector<TBindingExpression*> List;
    return List;
}

// The property names after the scope, refused unless Expression is Scope + "." + a path of names.
QStringList ParsePath(const QString& Expression, const QString& Scope) {
    // With the scope "ori", "Ori.Cliente.Nome" gives "Cliente" and "Nome"; "ori" alone and
    // "ori..Nome" are refused.
    const QStringList Parts = Expression.trimmed().split(u'.');
    const bool NamesOnly = std::all_of(Parts.begin(), Parts.end(), [](const QString& Part) {
        if (Part.isEmpty() || !(Part[0].isLetter() || Part[0] == u'_')) {
            return false;
        }
        return std::all_of(Part.begin(), Part.end(),
                           [](QChar C) { return C.isLetterOrNumber() || C == u'_'; });
    });
    if (Parts.size() < 2 || !NamesOnly || Parts[0].compare(Scope, Qt::CaseInsensitive) != 0) {
        throw EBindingError(
            QStringLiteral("Expressão de ligação não suportada: \"%1\" (esperado %2.<propriedade>)")
                .arg(Expression, Scope));
    }
    return Parts.mid(1);
}

// The object that holds the last property of Path, and that property.
std::pair<TObject*, const TPropInfo*> Resolve(TObject* Root, const QStringList& Path) {
    TObject* Current = Root;
    for (qsizetype I = 0; I < Path.size(); ++I) {
        // An inner object that is null ends in the same error as a property that does not exist.
        const TPropInfo* Prop = Current != nullptr ? rtl::GetPropInfo(Current, Path[I]) : nullptr;
        if (Prop == nullptr) {
            throw EBindingError(QStringLiteral("Propriedade de ligação não existe: %1").arg(Path.join(u'.')));
        }
        if (I == Path.size() - 1) {
            return {Current, Prop};
        }
        if (Prop->Kind != tkClass) {
            throw EBindingError(QStringLiteral("Propriedade de ligação não é um objeto: %1").arg(Path[I]));
        }
        Current = Prop->GetObject(Current);
    }
    // Reached only with an empty Path, which ParsePath never returns.
    return {nullptr, nullptr};
}

}  // namespace

TBindingExpression::TBindingExpression(TObject* Ori, TObject* Dest, const QString& OriExpression,
                                       const QString& DestExpression)
    : FOri(Ori),
      FDest(Dest),
      FOriPath(ParsePath(OriExpression, QStringLiteral("ori"))),
      FDestPath(ParsePath(DestExpression, QStringLiteral("dest"))) {
    if (Ori == nullptr || Dest == nullptr) {
        throw EBindingError(QStringLiteral("Ligação sem objeto de origem ou de destino"));
    }
    // Called only for its exceptions: a wrong path fails at construction, which also means that
    // the inner objects must already exist.
    Resolve(FOri, FOriPath);
    Resolve(FDest, FDestPath);
    FGuard = std::make_unique<TBindingGuard>(this);
    for (TObject* Object : {FOri, FDest}) {
        // Only a TComponent can announce its end; any other object must outlive the binding.
        if (auto* Component = dynamic_cast<TComponent*>(Object)) {
            Component->FreeNotification(FGuard.get());
        }
    }
    // Comes last because a constructor that throws runs no destructor, and an earlier entry would
    // stay in the registry.
    Registry().push_back(this);
}

TBindingExpression::~TBindingExpression() {
    std::erase(Registry(), this);
}

void TBindingExpression::Dropped(const TObject* Object) {
    if (Object == FOri) {
        FOri = nullptr;
    }
    // Not an else: the same object may be both source and destination.
    if (Object == FDest) {
        FDest = nullptr;
    }
}

void TBindingExpression::Evaluate() {
    if (FOri == nullptr || FDest == nullptr) {
        return;
    }
    const auto [From, FromProp] = Resolve(FOri, FOriPath);
    const auto [To, ToProp] = Resolve(FDest, FDestPath);
    rtl::SetPropValue(To, ToProp, rtl::GetPropValue(From, FromProp));
}

void TBindings::Notify(TObject* Ori) {
    // A copy: an evaluation may make or free bindings.
    const std::vector<TBindingExpression*> List = Registry();
    // Bindings made during this pass are not in the copy and wait for the next Notify.
    for (TBindingExpression* Binding : List) {
        if (Binding->Ori() == Ori &&
            std::find(Registry().begin(), Registry().end(), Binding) != Registry().end()) {
            Binding->Evaluate();
        }
    }
}

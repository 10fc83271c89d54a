/*
 * Builds exceptions that carry either a field to focus or the key values of a record to open. The
 * link classes own their value sets through unique_ptr, so copying and assigning clone them, and
 * FFiltrar is never null. The chaining calls fill those sets before the throw and return the
 * derived type, because a throw copies by static type and would otherwise slice the object to
 * EnLink.
 */
#include "data/errors/nExcecoes.h"

#include "core/nUtilMini/Modos.h"
#include "platform/db/Fields.h"

namespace {

void FocarControle(TField* AField) noexcept {
    if (AField == nullptr)
        return;
    // Focusing is a side effect; an exception from it is swallowed so that the error being built
    // still reaches the caller with its own message.
    try {
        AField->FocusControl();
    } catch (...) {
    }
}

std::unique_ptr<TnLinkFieldValues> Copia(const TnLinkFieldValues* Origem) {
    auto Valores = std::make_unique<TnLinkFieldValues>();
    Valores->Assign(Origem);
    return Valores;
}

}  // namespace

// ---- EnField ------------------------------------------------------------------------------------

EnField::EnField(TField* AField, const QString& Msg) : Exception(QString()), FField(AField) {
    FocarControle(AField);
    SetMessage(Msg);
}

EnField EnField::CreateFmt(TField* AField, const QString& Msg, const QVariantList& Args) {
    return EnField(AField, rtl::Format(Msg, Args));
}

// ---- EnLink -------------------------------------------------------------------------------------

EnLink::EnLink(TEspecifico, const QString& AMsg)
    : Exception(AMsg), FFiltrar(std::make_unique<TnLinkFieldValues>()) {}

EnLink::EnLink(const QString& AMsg) : EnLink(TEspecifico{}, AMsg) {
    // The delegated constructor has finished by now, so throwing here still runs the destructor
    // and frees FFiltrar. EnLinkDM and EnLinkDP go through TEspecifico and never reach this check.
    if (nUtilMini::EhUsoInterno())
        throw Exception(QStringLiteral("Favor utilizar as classes específicas EnLinkDM ou EnLinkDP!"));
}

EnLink::EnLink(const EnLink& Other)
    : Exception(Other), FFiltrar(Copia(Other.FFiltrar.get())), FClassLink(Other.FClassLink) {}

EnLink& EnLink::operator=(const EnLink& Other) {
    if (this != &Other) {
        Exception::operator=(Other);
        // The clone is complete before the old set is released, so a failing copy leaves FFiltrar
        // as it was.
        FFiltrar = Copia(Other.FFiltrar.get());
        FClassLink = Other.FClassLink;
    }
    return *this;
}

EnLink::~EnLink() = default;

// ---- EnLinkDM -----------------------------------------------------------------------------------

EnLinkDM::EnLinkDM(const QString& AMsg)
    : EnLink(TEspecifico{}, AMsg), FSugerir(std::make_unique<TnLinkFieldValues>()) {}

EnLinkDM::EnLinkDM(const QString& AMsg, const QString& AClassLink) : EnLinkDM(AMsg) {
    SetClassLink(AClassLink);
}

EnLinkDM::EnLinkDM(const EnLinkDM& Other) : EnLink(Other), FSugerir(Copia(Other.FSugerir.get())) {}

EnLinkDM& EnLinkDM::operator=(const EnLinkDM& Other) {
    if (this != &Other) {
        EnLink::operator=(Other);
        FSugerir = Copia(Other.FSugerir.get());
    }
    return *this;
}

EnLinkDM::~EnLinkDM() = default;

EnLinkDM& EnLinkDM::Filtrar(const QString& AKeyFields, const QVariant& AKeyValues) {
    Filtrar()->KeyFields(AKeyFields)->KeyValues(AKeyValues);
    return *this;
}

EnLinkDM& EnLinkDM::Sugerir(const QString& AKeyFields, const QVariant& AKeyValues) {
    FSugerir->KeyFields(AKeyFields)->KeyValues(AKeyValues);
    return *this;
}

// ---- EnLinkDP -----------------------------------------------------------------------------------

EnLinkDP::EnLinkDP(const QString& AMsg) : EnLink(TEspecifico{}, AMsg) {}

EnLinkDP::EnLinkDP(const QString& AMsg, const QString& AClassLink) : EnLinkDP(AMsg) {
    SetClassLink(AClassLink);
}

EnLinkDP& EnLinkDP::Filtrar(const QString& AKeyFields, const QVariant& AKeyValues) {
    Filtrar()->KeyFields(AKeyFields)->KeyValues(AKeyValues);
    return *this;
}

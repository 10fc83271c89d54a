#pragma once
// Exceptions that carry a field, or a link to a record or process the message can open.
//
//   throw EnField(Cliente->FieldByName("CPF"), "CPF inválido.");          // focuses the CPF control
//   throw EnLinkDM("Cliente bloqueado.", "TDMCliente").Filtrar("CODIGO", 12);
//
// Filtrar and Sugerir return the exception itself, so a throw statement chains them; a thrown
// copy carries copies of the key values.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "core/nLinkFieldValues_U.h"
#include "platform/rtl/Exceptions.h"

class TField;

// An error of one field; creating it asks the field's data links to focus the control showing
// it (a failure of that is ignored). The field is not owned.
class EnField : public Exception {
public:
    EnField(TField* AField, const QString& Msg);
    static EnField CreateFmt(TField* AField, const QString& Msg, const QVariantList& Args);
    TField* Field() const noexcept { return FField; }
    void SetField(TField* Value) noexcept { FField = Value; }
    const char* ClassName() const noexcept override { return "EnField"; }

private:
    TField* FField;
};

// A link to the record (Filtrar) of the data module or process named ClassLink. Only EnLinkDM
// and EnLinkDP are meant to be raised: in internal-use mode a plain EnLink raises instead
// "Favor utilizar as classes específicas EnLinkDM ou EnLinkDP!".
class EnLink : public Exception {
public:
    explicit EnLink(const QString& AMsg);
    EnLink(const EnLink& Other);
    EnLink& operator=(const EnLink& Other);
    ~EnLink() override;
    TnLinkFieldValues* Filtrar() const noexcept { return FFiltrar.get(); }
    const QString& ClassLink() const noexcept { return FClassLink; }
    void SetClassLink(const QString& Value) { FClassLink = Value; }
    const char* ClassName() const noexcept override { return "EnLink"; }

protected:
    struct TEspecifico {};
    EnLink(TEspecifico, const QString& AMsg);

private:
    std::unique_ptr<TnLinkFieldValues> FFiltrar;
    QString FClassLink;
};

// A link to a record of a data module, with the values suggested for a new record (Sugerir).
class EnLinkDM : public EnLink {
public:
    explicit EnLinkDM(const QString& AMsg);
    EnLinkDM(const QString& AMsg, const QString& AClassLink);
    EnLinkDM(const EnLinkDM& Other);
    EnLinkDM& operator=(const EnLinkDM& Other);
    ~EnLinkDM() override;
    using EnLink::Filtrar;
    EnLinkDM& Filtrar(const QString& AKeyFields, const QVariant& AKeyValues);
    EnLinkDM& Sugerir(const QString& AKeyFields, const QVariant& AKeyValues);
    TnLinkFieldValues* Sugerir() const noexcept { return FSugerir.get(); }
    const char* ClassName() const noexcept override { return "EnLinkDM"; }

private:
    std::unique_ptr<TnLinkFieldValues> FSugerir;
};

// A link to a parameterised process.
class EnLinkDP : public EnLink {
public:
    explicit EnLinkDP(const QString& AMsg);
    EnLinkDP(const QString& AMsg, const QString& AClassLink);
    using EnLink::Filtrar;
    EnLinkDP& Filtrar(const QString& AKeyFields, const QVariant& AKeyValues);
    const char* ClassName() const noexcept override { return "EnLinkDP"; }
};

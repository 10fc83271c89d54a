/*
 * Builds schemas from data-model tables, answers message dialogs without a user and turns
 * components into text and back. AddTables goes through CreateTable, which hands the finished
 * table to the schema. The dialog hook is shared by the program but bound to one recorder, so it
 * is set and cleared with it.
 */
#include "tests/query/SchemaFixture.h"

#include <memory>

#include "core/nUtil/Ganchos.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/os/UserInteraction.h"
#include "ui/nMessageDlg_U.h"

TARNEX_IMPLEMENT_CLASS(TTestSchema) {}

Integer TTestSchema::CreateTable(const QString& sDatabaseName, const QString& sTableName,
                                 const QString& sTableAlias) {
    auto Table = std::make_unique<TnpqDataModelTable>();
    Table->SetDatabaseName(sDatabaseName);
    Table->SetTableName(sTableName);
    Table->SetTableAlias(sTableAlias.isEmpty() ? npqClass::UniqueTableAlias(*this, sTableName) : sTableAlias);
    // Ownership passes to the schema here; until then an exception from a setter still frees the
    // table.
    return AddTable(Table.release());
}

void TTestSchema::AddTables(std::initializer_list<const char*> Aliases) {
    for (const char* Alias : Aliases) {
        const QString A = QString::fromUtf8(Alias);
        CreateTable(QStringLiteral("BASE"), A.toUpper(), A);
    }
}

TDialogRecorder::TDialogRecorder() {
    nUtil::RespostaDialogoModal.Definir([this](TCustomForm* Form, bool& Show) -> Integer {
        auto* Message = dynamic_cast<TnMessageForm*>(Form);
        // Other forms leave an entry too, so an unexpected dialog shows up in Texts.
        Texts.append(Message != nullptr ? Message->GetMessage() : QStringLiteral("(not a message form)"));
        Show = false;
        return mrOk;
    });
}

TDialogRecorder::~TDialogRecorder() {
    // The hook captured this recorder's address and must not outlive it.
    nUtil::RespostaDialogoModal.Limpar();
}

QByteArray ComponentText(TComponent& Root) {
    TBytesStream Out;
    rtl::WriteComponentText(Out, &Root);
    return Out.Bytes();
}

TComponent* ReadComponentRoot(const QByteArray& Bytes) {
    TBytesStream In(Bytes);
    return rtl::ReadComponentText(In);
}

/*
 * Gives the in-memory table the index, range and creation calls that client-dataset code expects.
 * Index requests arrive as names separated by semicolons and are rewritten into the table's own
 * syntax, where option letters follow a colon; the resulting text doubles as the index name, so
 * repeated sorts find the same index. One mapped object may be held, and it is mapped again
 * whenever the field list changes. Index selection depends on the table being open: on a closed
 * one the requested text is merely remembered.
 */
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"

#include <QStringList>
#include <utility>

#include "core/nUtil/Ganchos.h"
#include "data/connection/nFieldMapper_U.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Empty parts are kept, so an empty list gives one empty name, not an empty list.
QStringList Nomes(const QString& Lista) {
    QStringList Resultado;
    for (const QString& Parte : Lista.split(u';'))
        Resultado << rtl::Trim(Parte);
    return Resultado;
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnClientDataSetMem) {
    P.String("CadCons", &TnClientDataSetMem::CadCons);
    P.String("Caption", &TnClientDataSetMem::Caption);
    P.Strings("Acoes", &TnClientDataSetMem::Acoes, &TnClientDataSetMem::SetAcoes)
        .Stored(&TnClientDataSetMem::TemAcoes);
    P.Integer("AttachMaxCount", &TnClientDataSetMem::AttachMaxCount, &TnClientDataSetMem::SetAttachMaxCount)
        .Default(10);
    P.Object("GridSettings", &TnClientDataSetMem::GridSettings, &TnClientDataSetMem::SetGridSettings);
}

TnClientDataSetMem::TnClientDataSetMem(TComponent* AOwner)
    : TkbmMemTable(AOwner), FAcoes(std::make_unique<TStringList>()), FGridSettings(std::make_unique<TnGridSettings>()) {
    SetAutoReposition(true);
}

TnClientDataSetMem::~TnClientDataSetMem() {
    // Released before the close: a field-list change raised from here on finds no object, and
    // UpdateMappers does nothing.
    MapFree();
    CloseForDestroy();
}

void TnClientDataSetMem::SetIndexFieldNames(const QString& Value) {
    if (!Active()) {
        FIndexFieldNames = Value;
        return;
    }
    if (Value.isEmpty()) {
        SetIndexName(QString());
        FIndexFieldNames = Value;
        return;
    }
    QStringList Campos = Nomes(Value);
    for (QString& Campo : Campos)
        Campo += QStringLiteral(":N");
    const QString Texto = Campos.join(u';');
    const TkbmIndexDef* Indice = nullptr;
    // Compares the fields, not the names, so an index added earlier under another name is reused
    // if its definition reads the same.
    for (Integer I = 0; I < IndexDefs()->Count() && Indice == nullptr; ++I)
        if (rtl::AnsiSameText(IndexDefs()->Items(I)->Fields(), Texto))
            Indice = IndexDefs()->Items(I);
    if (Indice == nullptr) {
        // No definition covers these fields at this point, so an index with this name must cover
        // others; it goes first to free the name.
        if (IndexDefs()->IndexOf(Texto) >= 0)
            DeleteIndex(Texto);
        TkbmMemTable::AddIndex(Texto, Texto);
        Indice = IndexDefs()->Find(Texto);
    }
    SetIndexName(Indice->Name());
    FIndexFieldNames = Texto;
}

const TkbmIndexDef* TnClientDataSetMem::AddIndex(const QString& Name, const QString& Fields, TIndexOptions Options,
                                                 const QString& DescFields, const QString& CaseInsFields) {
    QString Lista = Fields;
    if (!DescFields.isEmpty() || !CaseInsFields.isEmpty()) {
        const QStringList Descendentes = Nomes(DescFields);
        const QStringList SemCaixa = Nomes(CaseInsFields);
        QStringList Campos = Nomes(Fields);
        // Fields "A;B" with DescFields "B" and CaseInsFields "a;b" gives "A:C;B:DC". D is appended
        // before C, and a field in neither list gets no colon.
        for (QString& Campo : Campos) {
            QString Opcoes;
            if (Descendentes.contains(Campo, Qt::CaseInsensitive))
                Opcoes += u'D';
            if (SemCaixa.contains(Campo, Qt::CaseInsensitive))
                Opcoes += u'C';
            if (!Opcoes.isEmpty())
                Campo += u':' + Opcoes;
        }
        Lista = Campos.join(u';');
    }
    TkbmMemTable::AddIndex(Name, Lista, Options);
    return IndexDefs()->Find(Name);
}

void TnClientDataSetMem::SetRange(const QString& FieldNames, const QVariantList& StartValues,
                                  const QVariantList& EndValues) {
    TkbmMemTable::SetRange(FieldNames, StartValues, EndValues);
    First();
}

void TnClientDataSetMem::SetRange(const QVariantList& StartValues, const QVariantList& EndValues) {
    TkbmMemTable::SetRange(StartValues, EndValues);
    First();
}

void TnClientDataSetMem::CreateDataSet() {
    if (!Active())
        Open();
}

void TnClientDataSetMem::RegistrarMapper(std::unique_ptr<TObject> Objeto) {
    FMapper = std::move(Objeto);
    UpdateMappers();
}

void TnClientDataSetMem::UpdateMappers() {
    if (FMapper != nullptr)
        nFieldMapper_U::FieldMapper()->MapearFields(this, FMapper.get());
}

void TnClientDataSetMem::DoAfterScroll() {
    TkbmMemTable::DoAfterScroll();
    if (!IgnorarProgRadial)
        nUtil::AtualizarProgRadial(this);
}

void TnClientDataSetMem::FieldListChanged() {
    // The base goes first, so the mapping below works on the list as it stands after the change.
    TkbmMemTable::FieldListChanged();
    UpdateMappers();
}

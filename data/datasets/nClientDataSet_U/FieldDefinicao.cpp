/*
 * Keeps the display, editing and lookup settings of one dataset field, which is the owner of the
 * definition, and converts between the value the field stores and the text the user sees. The
 * property table publishes the settings, the constructor derives a length limit from the field's
 * type, and Assign carries settings from one definition to another. Three pairs of text handlers
 * do the conversions: through a list of names and values, through a data type's format, or through
 * a cipher. Controls, labels and lookup datasets are referenced, not owned, and are forgotten when
 * they are removed. The grid column is found through one hook shared by the whole process and
 * guarded by a mutex.
 */
#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"

#include <mutex>
#include <utility>

#include "core/nUtil/Datas.h"
#include "core/nUtil/TiposCampo.h"
#include "core/nUtilCripto.h"
#include "data/datasets/nClientDatasetStyles_U.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Guards GGanchoColuna, which is shared by every definition in the process. Hold it just to copy
// or replace the hook, not while calling it.
std::mutex GGanchoMutex;
nClientDataSet_U::TGanchoColuna GGanchoColuna;

// Ignores case but not accents or spaces; names and values of the lists are both compared this
// way.
bool MesmoTexto(const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// Numeric mode of the cipher: the field stores an integer or decimal kind.
bool ModoNumerico(const TField* Field) {
    return nUtil::EhTipoNumerico(Field->DataType());
}

}  // namespace

// The quoted names identify the properties in the table, apart from the C++ members behind them,
// so renaming a member leaves them as they are, while changing a quoted name changes the published
// property.
TARNEX_IMPLEMENT_CLASS(TnFieldDefinicao) {
    P.Boolean("AgrupadorDados", &TnFieldDefinicao::AgrupadorDados, &TnFieldDefinicao::SetAgrupadorDados).Default(false);
    P.Event("AntesConfigurar", &TnFieldDefinicao::AntesConfigurar);
    P.Boolean("AutoIncrementar", &TnFieldDefinicao::AutoIncrementar, &TnFieldDefinicao::SetAutoIncrementar).Default(false);
    P.String("NomeSequence", &TnFieldDefinicao::NomeSequence, &TnFieldDefinicao::SetNomeSequence);
    P.String("NomePage", &TnFieldDefinicao::NomePage, &TnFieldDefinicao::SetNomePage);
    P.Enum("CharCase", &TnFieldDefinicao::CharCase, &TnFieldDefinicao::SetCharCase).Default(ecNormal);
    P.Enum("ComboBoxStyle", &TnFieldDefinicao::ComboBoxStyle, &TnFieldDefinicao::SetComboBoxStyle).Default(csDropDownList);
    P.Boolean("CopiarValor", &TnFieldDefinicao::CopiarValor, &TnFieldDefinicao::SetCopiarValor).Default(false);
    P.WChar("PasswordChar", &TnFieldDefinicao::PasswordChar, &TnFieldDefinicao::SetPasswordChar).Default(0);
    P.Event("DepoisConfigurar", &TnFieldDefinicao::DepoisConfigurar);
    P.Event("DepoisConfigurarDM", &TnFieldDefinicao::DepoisConfigurarDM);
    P.Boolean("DicCopiarLista", &TnFieldDefinicao::DicCopiarLista, &TnFieldDefinicao::SetDicCopiarLista).Default(false);
    P.Strings("DicListaProperty", &TnFieldDefinicao::DicListaProperty, &TnFieldDefinicao::SetDicListaProperty);
    P.String("Dicionario", &TnFieldDefinicao::Dicionario, &TnFieldDefinicao::SetDicionario);
    P.String("CaptionAccordion", &TnFieldDefinicao::CaptionAccordion, &TnFieldDefinicao::SetCaptionAccordion);
    P.String("CaptionSeparador", &TnFieldDefinicao::CaptionSeparador, &TnFieldDefinicao::SetCaptionSeparador);
    P.Boolean("Enabled", &TnFieldDefinicao::Enabled, &TnFieldDefinicao::SetEnabled).Default(true);
    P.Integer("DadoEscala", &TnFieldDefinicao::DadoEscala, &TnFieldDefinicao::SetDadoEscala).Default(0);
    P.Integer("DadoPrecisao", &TnFieldDefinicao::DadoPrecisao, &TnFieldDefinicao::SetDadoPrecisao).Default(32);
    P.Enum("GridEditStyle", &TnFieldDefinicao::GridEditStyle, &TnFieldDefinicao::SetGridEditStyle).Default(esSimple);
    P.Enum("GridButtonStyle", &TnFieldDefinicao::GridButtonStyle, &TnFieldDefinicao::SetGridButtonStyle).Default(cbsNone);
    P.Enum("GridHeaderAlignment", &TnFieldDefinicao::GridHeaderAlignment, &TnFieldDefinicao::SetGridHeaderAlignment).Default(ghaDefault);
    P.Boolean("GridColunaPodeAgrupar", &TnFieldDefinicao::GridColunaPodeAgrupar, &TnFieldDefinicao::SetGridColunaPodeAgrupar).Default(true);
    P.Boolean("GridColunaPodeFiltrar", &TnFieldDefinicao::GridColunaPodeFiltrar, &TnFieldDefinicao::SetGridColunaPodeFiltrar).Default(true);
    P.Enum("GridColunaVisibleForCustomization", &TnFieldDefinicao::GridColunaVisibleForCustomization, &TnFieldDefinicao::SetGridColunaVisibleForCustomization).Default(nvfcNone);
    P.Integer("DataRowHeight", &TnFieldDefinicao::DataRowHeight, &TnFieldDefinicao::SetDataRowHeight).Default(0);
    P.String("Hint", &TnFieldDefinicao::Hint, &TnFieldDefinicao::SetHint);
    P.String("LinkKeyFields", &TnFieldDefinicao::LinkKeyFields, &TnFieldDefinicao::SetLinkKeyFields);
    P.String("LinkLookupCadastro", &TnFieldDefinicao::LinkLookupCadastro, &TnFieldDefinicao::SetLinkLookupCadastro);
    P.String("LinkLookupDataSetNome", &TnFieldDefinicao::LinkLookupDataSetNome, &TnFieldDefinicao::SetLinkLookupDataSetNome);
    P.String("LinkLookupKeyFields", &TnFieldDefinicao::LinkLookupKeyFields, &TnFieldDefinicao::SetLinkLookupKeyFields);
    P.String("LinkLookupResultField", &TnFieldDefinicao::LinkLookupResultField, &TnFieldDefinicao::SetLinkLookupResultField);
    P.Boolean("LinkLookupMultiSelecao", &TnFieldDefinicao::LinkLookupMultiSelecao, &TnFieldDefinicao::SetLinkLookupMultiSelecao).Default(false);
    P.String("LinkLookupDescFindField", &TnFieldDefinicao::LinkLookupDescFindField, &TnFieldDefinicao::SetLinkLookupDescFindField);
    P.String("LinkLookupDescShowFields", &TnFieldDefinicao::LinkLookupDescShowFields, &TnFieldDefinicao::SetLinkLookupDescShowFields);
    P.Boolean("LinkDirecionaCadastro", &TnFieldDefinicao::LinkDirecionaCadastro, &TnFieldDefinicao::SetLinkDirecionaCadastro).Default(true);
    // No fixed default is given, because the starting value depends on the owning field: 9 for an
    // integer field, 4 for a small integer.
    P.Integer("MaxLength", &TnFieldDefinicao::MaxLength, &TnFieldDefinicao::SetMaxLength);
    P.Strings("NomesValores", &TnFieldDefinicao::NomesValores, &TnFieldDefinicao::SetNomesValores);
    P.Enum("TipoData", &TnFieldDefinicao::TipoData, &TnFieldDefinicao::SetTipoData).Default(ntdNenhum);
    P.Event("OnChange", &TnFieldDefinicao::OnChange);
    P.Event("OnEnter", &TnFieldDefinicao::OnEnter);
    P.Event("OnExit", &TnFieldDefinicao::OnExit);
    P.Boolean("TabStop", &TnFieldDefinicao::TabStop, &TnFieldDefinicao::SetTabStop).Default(true);
    P.Enum("TipoControle", &TnFieldDefinicao::TipoControle, &TnFieldDefinicao::SetTipoControle).Default(ntcEdit);
    P.Enum("TipoControleWeb", &TnFieldDefinicao::TipoControleWeb, &TnFieldDefinicao::SetTipoControleWeb).Default(ntwNenhum);
    P.String("LinkLookupFieldOrdination", &TnFieldDefinicao::LinkLookupFieldOrdination, &TnFieldDefinicao::SetLinkLookupFieldOrdination);
    P.Event("OnButtonClick", &TnFieldDefinicao::OnButtonClick);
    P.Event("OnColumnEditValueChanged", &TnFieldDefinicao::OnColumnEditValueChanged);
    P.Boolean("Importar", &TnFieldDefinicao::Importar, &TnFieldDefinicao::SetImportar).Default(true);
    P.Boolean("MergeCell", &TnFieldDefinicao::MergeCell, &TnFieldDefinicao::SetMergeCell).Default(false);
    P.Boolean("Criptografar", &TnFieldDefinicao::Criptografar, &TnFieldDefinicao::SetCriptografar).Default(false);
    P.Event("onFormatLookupResult", &TnFieldDefinicao::onFormatLookupResult);
    P.Integer("Colunas", &TnFieldDefinicao::Colunas, &TnFieldDefinicao::SetColunas).Default(0);
    P.String("GrupoNome", &TnFieldDefinicao::GrupoNome, &TnFieldDefinicao::SetGrupoNome);
    P.String("GrupoLinha", &TnFieldDefinicao::GrupoLinha, &TnFieldDefinicao::SetGrupoLinha);
    P.String("GrupoColuna", &TnFieldDefinicao::GrupoColuna, &TnFieldDefinicao::SetGrupoColuna);
    P.Enum("StyleType", &TnFieldDefinicao::StyleType, &TnFieldDefinicao::SetStyleType).Default(dsColumn);
    // Left out of the stream while the collection is empty, as StoreStyles decides.
    P.Collection("Styles", &TnFieldDefinicao::Styles).Stored(&TnFieldDefinicao::StoreStyles);
    P.Object("Expressoes", &TnFieldDefinicao::Expressoes);
    P.Boolean("ValorMonetario", &TnFieldDefinicao::ValorMonetario, &TnFieldDefinicao::SetValorMonetario).Default(true);
    P.String("NomeTabela", &TnFieldDefinicao::NomeTabela, &TnFieldDefinicao::SetNomeTabela);
}

TnFieldDefinicao::TnFieldDefinicao(TComponent* AOwner)
    : TComponent(AOwner),
      FDicListaProperty(std::make_unique<TStringList>()),
      FNomesValores(std::make_unique<TStringList>()),
      FStyles(std::make_unique<TOwnedCollection>(this, TnClientdatasetStyle::StaticClass())),
      FExpressoes(std::make_unique<TnExpressoesField>()) {
    // The expressions get the definition's owner, normally the field, and not the definition
    // itself.
    FExpressoes->Owner = AOwner;
    const Integer Padrao = PegarMaxLengthDefault();
    // -1 means the type suggests no limit; the member then keeps its initial value.
    if (Padrao != -1) {
        FMaxLength = Padrao;
    }
}

TnFieldDefinicao::~TnFieldDefinicao() {
    FLabelColuna = nullptr;
}

void TnFieldDefinicao::SetDicListaProperty(TStrings* Value) {
    FDicListaProperty->Assign(Value);
}

void TnFieldDefinicao::SetNomesValores(TStrings* Value) {
    FNomesValores->Assign(Value);
}

// Null when the owner is absent or is not a field, so callers must test the result.
TField* TnFieldDefinicao::Field() const {
    return dynamic_cast<TField*>(Owner());
}

TFieldType TnFieldDefinicao::TipoDadoOriginal() const {
    // The first known type is cached and stays, even if the field's type is different later.
    // ftUnknown stands for "not read yet", so a call made without a field leaves the next one free
    // to try again.
    if (FTipoDadoOriginal == ftUnknown) {
        if (const TField* F = Field()) {
            FTipoDadoOriginal = F->DataType();
        }
    }
    return FTipoDadoOriginal;
}

Integer TnFieldDefinicao::PegarMaxLengthDefault() const {
    const TField* F = Field();
    if (F == nullptr) {
        return -1;
    }
    const TFieldType Tipo = F->DataType();
    // Tested before the switch, since it concerns text fields alone. Four stored characters are
    // counted for three of typed text: a size of 40 allows 30. The division comes first and drops
    // the remainder, so 42 also allows 30.
    if (nUtil::EhTipoString(Tipo) && FCriptografar) {
        return F->Size() / 4 * 3;
    }
    switch (Tipo) {
        case ftSmallint:
            // The type ends at 32767: five digits could overflow it, while four always fit.
            return 4;
        case ftInteger:
            // The type ends at 2147483647, which has ten digits, so nine is the longest number of
            // digits that always fits.
            return 9;
        default:
            return -1;
    }
}

TCollectionItem* TnFieldDefinicao::GetColumn() const {
    // The hook is copied under the lock and called after its release. A hook that itself calls
    // DefinirGanchoColuna would otherwise block on the mutex, which is not recursive. Without a
    // hook the answer is null.
    nClientDataSet_U::TGanchoColuna Gancho;
    {
        const std::lock_guard Lock(GGanchoMutex);
        Gancho = GGanchoColuna;
    }
    return Gancho ? Gancho(this) : nullptr;
}

TnClientdatasetStyle* TnFieldDefinicao::GetStyle(Integer Index) const {
    // Both ends are checked and a bad index raises, so callers never get null for it.
    if (Index < 0 || Index >= FStyles->Count()) {
        throw EListError(QStringLiteral("Syles: indice fornecido não existe"));
    }
    // The cast relies on the constructor, which creates the collection with this item class.
    return static_cast<TnClientdatasetStyle*>(FStyles->Items(Index));
}

bool TnFieldDefinicao::StoreStyles() const {
    return FStyles->Count() > 0;
}

void TnFieldDefinicao::DoAntesConfigurar(TComponent* AOwner, TComponent* AParent, Integer& AMaxWidth,
                                         Integer& ATop) {
    // Width and top are passed by reference, so the handler can change the caller's layout values.
    if (AntesConfigurar) {
        AntesConfigurar(this, AOwner, AParent, AMaxWidth, ATop);
    }
}

void TnFieldDefinicao::DoAntesConfigurar(TComponent* AOwner) {
    // This short form serves callers without a layout: the handler sees a null parent and zeros,
    // and whatever it writes to width and top is dropped.
    Integer Largura = 0;
    Integer Topo = 0;
    DoAntesConfigurar(AOwner, nullptr, Largura, Topo);
}

void TnFieldDefinicao::DoDepoisConfigurar(TComponent* AOwner, TComponent* AParent, Integer& AMaxWidth,
                                          Integer& ATop) {
    if (DepoisConfigurar) {
        DepoisConfigurar(this, AOwner, AParent, AMaxWidth, ATop);
    }
}

void TnFieldDefinicao::DoDepoisConfigurar(TComponent* AOwner) {
    // Placeholders for the layout values, discarded on return as in the short form of
    // DoAntesConfigurar.
    Integer Largura = 0;
    Integer Topo = 0;
    DoDepoisConfigurar(AOwner, nullptr, Largura, Topo);
}

void TnFieldDefinicao::DoEnter() {
    if (OnEnter) {
        OnEnter(this);
    }
}

void TnFieldDefinicao::DoExit() {
    if (OnExit) {
        OnExit(this);
    }
}

void TnFieldDefinicao::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnFieldDefinicao*>(Source);
    // A source of another class, or null, is left to the base and nothing below runs.
    if (S == nullptr) {
        inherited::Assign(Source);
        return;
    }
    // The copy goes member by member, so a new setting is carried over only if it gets a line
    // here.
    AntesConfigurar = S->AntesConfigurar;
    FAutoIncrementar = S->FAutoIncrementar;
    FCharCase = S->FCharCase;
    FComboBoxStyle = S->FComboBoxStyle;
    FCopiarValor = S->FCopiarValor;
    FPasswordChar = S->FPasswordChar;
    DepoisConfigurar = S->DepoisConfigurar;
    FDicCopiarLista = S->FDicCopiarLista;
    // Copies the lines; each definition keeps its own list, and later changes to one do not reach
    // the other.
    FDicListaProperty->Assign(S->FDicListaProperty.get());
    FDicionario = S->FDicionario;
    FEnabled = S->FEnabled;
    FDadoEscala = S->FDadoEscala;
    FDadoPrecisao = S->FDadoPrecisao;
    FGridEditStyle = S->FGridEditStyle;
    FGridButtonStyle = S->FGridButtonStyle;
    FHint = S->FHint;
    FLinkKeyFields = S->FLinkKeyFields;
    FLinkLookupCadastro = S->FLinkLookupCadastro;
    FLinkLookupDataSetNome = S->FLinkLookupDataSetNome;
    FLinkLookupKeyFields = S->FLinkLookupKeyFields;
    FLinkLookupResultField = S->FLinkLookupResultField;
    FLinkLookupMultiSelecao = S->FLinkLookupMultiSelecao;
    FLinkLookupDescFindField = S->FLinkLookupDescFindField;
    FLinkLookupDescShowFields = S->FLinkLookupDescShowFields;
    FMaxLength = S->FMaxLength;
    FNomesValores->Assign(S->FNomesValores.get());
    FTipoData = S->FTipoData;
    OnChangeExpressions = S->OnChangeExpressions;
    OnChange = S->OnChange;
    OnEnter = S->OnEnter;
    OnExit = S->OnExit;
    FTabStop = S->FTabStop;
    FTipoControle = S->FTipoControle;
    FTipoControleWeb = S->FTipoControleWeb;
    OnButtonClick = S->OnButtonClick;
    OnColumnEditValueChanged = S->OnColumnEditValueChanged;
    FImportar = S->FImportar;
    FValorMonetario = S->FValorMonetario;
    FCriptografar = S->FCriptografar;
    FExpressoes->Assign(S->FExpressoes.get());
    // Only the pointer is copied: both definitions then refer to the same label.
    FLabelColuna = S->FLabelColuna;
    OnAfterExpression = S->OnAfterExpression;
    FStyleType = S->FStyleType;
    // The styles are replaced, not appended, hence the Clear. The update bracket groups the
    // clearing and the additions into one change for whoever watches the collection.
    FStyles->BeginUpdate();
    FStyles->Clear();
    for (int I = 0; I < S->FStyles->Count(); ++I) {
        // Each style is a new item filled from the source's, so the two collections share no
        // items.
        FStyles->Add()->Assign(S->FStyles->Items(I));
    }
    FStyles->EndUpdate();
}

void TnFieldDefinicao::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // Only removals matter here: the pointers below are not owned and would dangle once their
    // component is gone.
    if (Operation != opRemove) {
        return;
    }
    // Three separate tests, without an else, so each reference is checked against the removed
    // component.
    if (AComponent == FControl) {
        FControl = nullptr;
    }
    if (AComponent == FLabelColuna) {
        FLabelColuna = nullptr;
    }
    if (AComponent == FDataSetLookup) {
        FDataSetLookup = nullptr;
    }
}

void TnFieldDefinicao::SetDataSetLookup(TDataSet* Value) {
    // The dataset is not owned; Notification clears the pointer when it is removed.
    SetReference(FDataSetLookup, Value);
}

// --- Text conversions ------------------------------------------------------------------------------

void TnFieldDefinicao::FieldCheckListBoxGetTextEvent(TField* Sender, QString& Text, bool) {
    // The field stores several values separated by semicolons, and each is replaced by its name.
    // With the lines "Open=A" and "Closed=B", the value "A;B" is shown as "Open, Closed".
    const QString Valor = Sender->AsString();
    QString Nomes;
    for (const QString& Parte : Valor.split(u';')) {
        for (Integer I = 0; I < FNomesValores->Count(); ++I) {
            if (MesmoTexto(FNomesValores->ValueFromIndex(I), Parte)) {
                if (!Nomes.isEmpty()) {
                    Nomes += QStringLiteral(", ");
                }
                Nomes += FNomesValores->Names(I);
                // The first entry with the value wins, so a value listed twice adds one name.
                break;
            }
        }
    }
    // Parts without an entry are left out as long as another part has one: "A;X" shows "Open". The
    // raw value appears only when no name was found.
    Text = Nomes.isEmpty() ? Valor : Nomes;
}

void TnFieldDefinicao::FieldComboBoxGetTextEvent(TField* Sender, QString& Text, bool) {
    // The stored value is looked up among the list's values and shown by the name of the first
    // match. A value not in the list is shown as it is, so it stays visible.
    const QString Valor = Sender->AsString();
    for (Integer I = 0; I < FNomesValores->Count(); ++I) {
        if (MesmoTexto(FNomesValores->ValueFromIndex(I), Valor)) {
            Text = FNomesValores->Names(I);
            return;
        }
    }
    Text = Valor;
}

void TnFieldDefinicao::FieldComboBoxSetTextEvent(TField* Sender, const QString& Text) {
    // The way back from name to value, which also accepts the beginning of a name.
    nClientDataSet_U::SetarValorNomesValores(FNomesValores.get(), Sender, Text);
}

void TnFieldDefinicao::FieldDateGetTextEvent(TField* Sender, QString& Text, bool DisplayText) {
    if (FOnFieldDateGetTextEvent) {
        FOnFieldDateGetTextEvent(Sender, Text, DisplayText);
    }
    // On a null field the text is left as the caller or the handler above set it; otherwise the
    // formatting below replaces it.
    if (Sender->IsNull()) {
        return;
    }
    Text = nUtil::FormatarTipoData(FTipoData, Sender->Value());
    // Done for display only: text fetched for editing keeps the data type's format without the
    // field's mask.
    if (DisplayText && FTipoData == ntdCodigoCFOP) {
        if (const auto* Numerico = dynamic_cast<const TNumericField*>(Sender)) {
            double Numero = 0;
            // The formatted text is read back as a number so the field's own DisplayFormat can
            // apply; text that is not a number counts as zero.
            if (!rtl::TryStrToFloat(Text, Numero)) {
                Numero = 0;
            }
            Text = rtl::FormatFloat(Numerico->DisplayFormat(), Numero);
        }
    }
}

void TnFieldDefinicao::FieldDateSetTextEvent(TField* Sender, const QString& Text) {
    if (FOnFieldDateSetTextEvent) {
        FOnFieldDateSetTextEvent(Sender, Text);
    }
    // The field's own type decides only while no data type is set: numbers take the text
    // unchanged, and dates pass through CompletarData first. Once FTipoData is set, it alone
    // governs the completion, even on a date field.
    const TFieldType Tipo = Sender->DataType();
    if (FTipoData == ntdNenhum && nUtil::EhTipoNumerico(Tipo)) {
        Sender->SetAsString(Text);
    } else if (FTipoData == ntdNenhum && (Tipo == ftDate || Tipo == ftDateTime || Tipo == ftTimeStamp)) {
        Sender->SetAsString(nUtil::CompletarTipoData(FTipoData, nUtil::CompletarData(Text)));
    } else {
        Sender->SetAsString(nUtil::CompletarTipoData(FTipoData, Text));
    }
}

void TnFieldDefinicao::FieldCriptografarGetTextEvent(TField* Sender, QString& Text, bool DisplayText) {
    if (FOnFieldCriptografarGetTextEvent) {
        FOnFieldCriptografarGetTextEvent(Sender, Text, DisplayText);
    }
    // Null is not deciphered; the text stays as the caller or the handler above set it.
    if (Sender->IsNull()) {
        return;
    }
    // The cipher works on bytes, so the stored string is first turned back into bytes through the
    // code page, the reverse of the last step in FieldCriptografarSetTextEvent.
    const QByteArray Cifrado = rtl::codepage::Encode(Sender->AsString());
    // Key, flag and numeric mode must equal those used when storing, or existing values can no
    // longer be read. The mode follows the field's type, so changing that type between numeric and
    // text changes it too.
    Text = rtl::codepage::Decode(
        nUtilCripto::DescriptografarComChave(Cifrado, nUtilCripto::ChaveCampo(), true, ModoNumerico(Sender)));
}

void TnFieldDefinicao::FieldCriptografarSetTextEvent(TField* Sender, const QString& Text) {
    if (FOnFieldCriptografarSetTextEvent) {
        FOnFieldCriptografarSetTextEvent(Sender, Text);
    }
    // Text becomes bytes, the bytes are ciphered, and the result becomes a string again for the
    // field. Any change to these steps needs its mirror in FieldCriptografarGetTextEvent.
    const QByteArray Claro = rtl::codepage::Encode(Text);
    Sender->SetAsString(rtl::codepage::Decode(
        nUtilCripto::CriptografarComChave(Claro, nUtilCripto::ChaveCampo(), true, ModoNumerico(Sender))));
}

namespace nClientDataSet_U {

void SetarValorNomesValores(TStrings* NomesValores, TField* Field, const QString& Text) {
    // -1 means no match yet. A match by beginning is only remembered while the search goes on,
    // because a full match further down takes precedence: with "Paid late=1" before "Paid=2", the
    // text "paid" stores 2, and "pai" stores 1.
    Integer Achado = -1;
    for (Integer I = 0; I < NomesValores->Count(); ++I) {
        const QString Nome = NomesValores->Names(I);
        if (MesmoTexto(Nome, Text)) {
            Achado = I;
            break;
        }
        // An empty text matches no name by its beginning: clearing stays possible.
        if (Achado < 0 && !Text.isEmpty() && MesmoTexto(Nome.left(Text.size()), Text)) {
            // No break here, and the test on Achado keeps the first such entry, so list order
            // settles an ambiguous beginning.
            Achado = I;
        }
    }
    if (Achado >= 0) {
        Field->SetAsString(NomesValores->ValueFromIndex(Achado));
        return;
    }
    try {
        // Text that matches no name goes to the field as typed, which lets the user enter a stored
        // value directly or clear the field.
        Field->SetAsString(Text);
    } catch (Exception& E) {
        // Only the message changes, to name the text and the field's label. The exception is
        // caught by reference and rethrown with a bare throw, so handlers further up still see its
        // original class.
        E.SetMessage(QStringLiteral("Valor '") + Text + QStringLiteral("' inválido para o campo '") +
                     Field->DisplayLabel() + u'\'');
        throw;
    }
}

void DefinirGanchoColuna(TGanchoColuna Gancho) {
    // A GetColumn call already past its own lock goes on with the old hook, so what that hook uses
    // must outlive the replacement. Passing an empty hook makes later calls answer null.
    const std::lock_guard Lock(GGanchoMutex);
    GGanchoColuna = std::move(Gancho);
}

}  // namespace nClientDataSet_U

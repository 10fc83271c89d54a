// Runs split by the values of link parameters: which parameters may split a run, the split check
// box of their frames, the key values each separator takes (read from its lookup table or from
// its data module), the odometer over every combination, and the captions that name each run.
#include <QStringList>
#include <memory>

#include "core/nUtil/LiteraisSQL.h"
#include "data/connection/nDMConexao_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB_Fields.h"
#include "data/util/nUtilDB/Catalogo.h"
#include "data/util/nUtilDB/Registros.h"
#include "datamodules/nUtilInclusao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSet.h"
#include "platform/db/DBClient.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqNames.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqValoresMultiplos.h"
#include "ui/nCheckBox_U.h"
#include "ui/nLabel_U.h"

namespace {

// SeparadorComporta and LerValoresSeparador both test with this, so a control type added here
// becomes one that can split a run and whose key values are read from a lookup.
bool EhTipoLink(TnTipoControle Tipo) {
    return Tipo == ntcLink || Tipo == ntcLinkEdit || Tipo == ntcLinkLookupComboBox;
}

// Empty parts are dropped before the trim, so "Empresa; Codigo;" gives "Empresa" and "Codigo", but
// a part made of blanks stays in the list as an empty name. LerValoresSeparador tests its last key
// for that.
QStringList Nomes(const QString& Lista) {
    QStringList R;
    for (const QString& Nome : Lista.split(u';', Qt::SkipEmptyParts)) {
        R << Nome.trimmed();
    }
    return R;
}

// The command text of a client dataset; empty for other datasets.
QString TextoComando(TDataSet* DS) {
    // The cast gives null for a null dataset too, so callers may pass one and get the empty text.
    auto* Cliente = dynamic_cast<TClientDataSet*>(DS);
    return Cliente != nullptr ? Cliente->CommandText() : QString();
}

}  // namespace

// ---- The parameter's side -----------------------------------------------------------------------

TnpqTipoSeparars TnpqParamItem::SeparadorComporta() {
    // The answer is a set of allowed split types, either just npqtsNormal or just npqtsNenhuma. A
    // parameter outside a set, in a set with splitting switched off, or without a link control may
    // not split.
    if (FParent == nullptr || !FParent->SeparadoresUsar() || !EhTipoLink(InfoCtrlType())) {
        return TnpqTipoSeparars{npqtsNenhuma};
    }
    // The lower-cased alias and dictionary name are searched for the barred words as substrings,
    // so "CodigoVariacao" is refused as well. The semicolon between them keeps a word from
    // matching across the end of one name and the start of the other.
    const QString Nomes = (FAlias + u';' + FDicionario).toLower();
    for (const char* Vetado : {"variacao", "codigoimposto", "cstpiscofins"}) {
        if (Nomes.contains(QLatin1String(Vetado))) {
            return TnpqTipoSeparars{npqtsNenhuma};
        }
    }
    return TnpqTipoSeparars{npqtsNormal};
}

// Rewinds to the first value and makes it the parameter's current one. With no values it returns
// false and leaves the current value as it is, while the index is still set to 0.
bool TnpqParamItem::SeparadorValoresFirst() {
    FSeparadorValoresIndex = 0;
    if (FSeparadorValores.empty()) {
        return false;
    }
    SetValorSeparador(FSeparadorValores.front());
    return true;
}

// On the step past the end the index stays there and the last value remains current;
// SeparadorValoresFirst is needed to start again. The index is checked before the cast, since a
// negative one would become a huge unsigned position.
bool TnpqParamItem::SeparadorValoresNext() {
    ++FSeparadorValoresIndex;
    if (FSeparadorValoresIndex < 0 || FSeparadorValoresIndex >= SeparadorValoresCount()) {
        return false;
    }
    SetValorSeparador(FSeparadorValores[static_cast<std::size_t>(FSeparadorValoresIndex)]);
    return true;
}

void TnpqParamItem::SeparadorValoresClear() {
    FSeparadorValores.clear();
    FSeparadorValoresIndex = 0;
}

void TnpqParamItem::SeparadorValoresAdd(const QString& Value) {
    FSeparadorValores.push_back(Value);
}

// The text "~" means that no backup is held, so a second call does nothing. The value goes
// straight into FValue and not through SetValorSeparador, which the odometer uses for its own
// values.
void TnpqParamItem::RetornarValorBackup() {
    if (FValorBackup != u"~") {
        FValue = FValorBackup;
        FValorBackup = QStringLiteral("~");
    }
}

// Null when the parameter has no control or its control is not a TnFraCtrlND; the callers here
// test for that before touching the frame.
TnFraCtrlND* TnpqParamItem::SeparadorFrame() const {
    return dynamic_cast<TnFraCtrlND*>(FControl);
}

// Builds the check box inside the parameter's frame and routes the label's click and the input's
// key presses to this item. It returns false and changes nothing when there is no usable frame or
// the parameter may not split.
bool TnpqParamItem::SeparadorCriaControl() {
    TnFraCtrlND* Frame = SeparadorFrame();
    if (Frame == nullptr || Frame->Control() == nullptr || SeparadorComporta() != TnpqTipoSeparars{npqtsNormal}) {
        return false;
    }
    // Calling again for the same parameter replaces the earlier box, so a frame never shows two of
    // them.
    delete FSeparadorCheck;
    FSeparadorCheck = new TnCheckBox(this);
    FSeparadorCheck->SetHint(QStringLiteral("Separar? (Ctrl+Q)"));
    FSeparadorCheck->SetShowHint(true);
    FSeparadorCheck->SetWidth(13);
    FSeparadorCheck->SetTop(Frame->Control()->Top() + 1);
    FSeparadorCheck->SetTabStop(false);
    FSeparadorCheck->SetParent(Frame);
    FSeparadorCheck->OnClick = MakeEvent(this, &TnpqParamItem::DoSeparadorCheckClick);
    // The box starts from the stored split type, so a parameter already marked for splitting shows
    // up checked when its frame is built.
    FSeparadorCheck->SetChecked(FTipoSeparar != npqtsNenhuma);
    Frame->nLabel->OnClick = MakeEvent(this, &TnpqParamItem::DoSeparadorLabelClick);
    Frame->ControlOnKeyDown = MakeEvent(this, &TnpqParamItem::DoSeparadorControlOnKeyDown);
    return true;
}

// Makes room for the box beside the label. A label at 100 with width 60 moves to 86, and the box
// goes to 86 + 60 + 3 = 149. The shift is relative to where the label stands, so each call moves
// it another 14 to the left.
void TnpqParamItem::SeparadorAlinhar() {
    TnFraCtrlND* Frame = SeparadorFrame();
    if (FSeparadorCheck == nullptr || Frame == nullptr) {
        return;
    }
    Frame->nLabel->SetLeft(Frame->nLabel->Left() - 14);
    FSeparadorCheck->SetLeft(Frame->nLabel->Left() + Frame->nLabel->Width() + 3);
}

// Switches the parameter between one value and many. Checking saves the field's length, mask,
// characters and text and then loosens them for lists and intervals; unchecking puts them back. A
// parameter with FConsultMultSelect set has just its split type changed, and its field and frame
// are left alone.
void TnpqParamItem::DoSeparadorCheckClick(TObject* /*Sender*/) {
    TnFraCtrlND* Frame = SeparadorFrame();
    if (FSeparadorCheck == nullptr || Frame == nullptr) {
        return;
    }
    TField* F = Frame->FieldValido();
    TnFieldDefinicao* Def = Frame->FieldDefinicaoValido();
    if (FSeparadorCheck->Checked()) {
        FTipoSeparar = npqtsNormal;
        if (!FConsultMultSelect) {
            // The limits must be saved before Permitir changes the field and its definition,
            // otherwise unchecking would restore the loosened ones.
            FSeparadorMaxLength = Def->MaxLength();
            FSeparadorEditMask = F->EditMask();
            FSeparadorValor = Frame->Text();
            FSeparadorValidChars = F->ValidChars();
            npqValoresMultiplos::Permitir(F, Def);
            Def->SetLinkLookupMultiSelecao(true);
        }
    } else {
        FTipoSeparar = npqtsNenhuma;
        if (!FConsultMultSelect) {
            const QString Texto = Frame->Text();
            // An interval or list does not fit a single-value field, so the text from before the
            // check returns. If "10" was saved and "10..20" typed, unchecking shows "10" again; a
            // plain "15" typed meanwhile is kept.
            if (Texto.contains(QLatin1String("..")) || Texto.contains(u';')) {
                Frame->SetText(FSeparadorValor);
            }
            Def->SetMaxLength(FSeparadorMaxLength);
            F->SetEditMask(FSeparadorEditMask);
            // The characters the field took before, rather than the multi-value ones taken off:
            // a field that had them keeps them.
            F->SetValidChars(FSeparadorValidChars);
            Def->SetLinkLookupMultiSelecao(false);
        }
    }
    if (!FConsultMultSelect) {
        // Configuring again gives the input the definition's change handler: the screen's stays.
        const TNotifyEvent Alteracao = Frame->ControlOnChange();
        Frame->Configurar();
        Frame->SetControlOnChange(Alteracao);
        // The frame is aligned first because SeparadorAlinhar measures from the label's current
        // position.
        Frame->Alinhar(Frame->Control()->Left() - 8);
        SeparadorAlinhar();
    }
}

void TnpqParamItem::DoSeparadorLabelClick(TObject* /*Sender*/) {
    if (FSeparadorCheck != nullptr) {
        FSeparadorCheck->SetChecked(!FSeparadorCheck->Checked());
    }
}

void TnpqParamItem::DoSeparadorControlOnKeyDown(TObject* /*Sender*/, Word& Key, TShiftState Shift) {
    // Key 81 is the letter Q. The shift state must be exactly Ctrl, so Ctrl+Shift+Q does not
    // toggle the box.
    if (FSeparadorCheck != nullptr && Key == 81 && Shift == TShiftState{ssCtrl}) {
        FSeparadorCheck->SetChecked(!FSeparadorCheck->Checked());
    }
}

// Drops the pointer to a check box or frame that is being destroyed. The methods above test these
// pointers for null, which works only if a freed control does not leave its old address behind.
void TnpqParamItem::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FSeparadorCheck) {
        FSeparadorCheck = nullptr;
    }
    if (Operation == opRemove && AComponent == FControl) {
        FControl = nullptr;
    }
}

// ---- The set's side -----------------------------------------------------------------------------

void TnpqPowerParam::Notification(TComponent* AComponent, TOperation Operation) {
    // A parameter freed while it is a separator leaves the list here, so the odometer and the
    // captions do not reach a dead item.
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        std::erase(fSeparadores, AComponent);
    }
}

// The list borrows the parameter and does not own it. The free notification is what lets
// Notification take it out again, so items should enter fSeparadores through this method.
void TnpqPowerParam::AddSeparador(TnpqParamItem* Item) {
    fSeparadores.push_back(Item);
    Item->FreeNotification(this);
}

TnpqParamItem* TnpqPowerParam::Separadores(Integer Index) const {
    if (Index < 0 || Index >= SeparadoresCount()) {
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
    }
    return fSeparadores[static_cast<std::size_t>(Index)];
}

void TnpqPowerParam::DoSQLSeparador(const QString& _AConsultFields, const QString& _ATabela, const QString& _AFiltro,
                                    Integer _ARecNoSeparador, QString& _ASQLOriginal) {
    // The handler receives the statement by reference and may rewrite it; without a handler the
    // default one runs unchanged. The record number is the separator's position in the list,
    // counted from 0.
    if (OnSQLSeparadorEvent) {
        OnSQLSeparadorEvent(this, _AConsultFields, _ATabela, _AFiltro, _ARecNoSeparador, _ASQLOriginal);
    }
}

QString TnpqPowerParam::MontarFiltroLookupSeparador(TnpqParamItem* _ASeparador) {
    // The SQL form of the condition; LerValoresSeparador asks for the filter form instead when it
    // reads from a module's dataset.
    return FiltroLookupSeparador(_ASeparador, false);
}

// AFiltro: the condition of a client dataset's filter (plain names, filter literals); else of
// SQL (names qualified as in the lookup dataset's command text, SQL literals).
QString TnpqPowerParam::FiltroLookupSeparador(TnpqParamItem* _ASeparador, bool AFiltro) {
    // Narrows a lookup with a compound key by what the neighbouring frames hold for its leading
    // keys. The result is empty when the parameter's control is not a link frame or has no field
    // definition, and callers take empty as no condition.
    auto* Link = _ASeparador != nullptr ? dynamic_cast<TnFraCtrlNDLink*>(_ASeparador->Control()) : nullptr;
    TnFieldDefinicao* Def = Link != nullptr ? Link->FieldDefinicao() : nullptr;
    if (Def == nullptr) {
        return QString();
    }
    std::vector<TnFraControle*> Quadros;
    try {
        nUtilFrame::PegarControlesCampos(&Quadros, Link->Parent(), Def->LinkKeyFields(), Link);
    } catch (const std::exception&) {
        // The frames found before the missing one are used.
    }
    const QStringList Chaves = Nomes(Def->LinkLookupKeyFields());
    QString Comando;
    // The command text serves only to qualify the names of the leading keys, so it is not fetched
    // for a filter, a single key or when no neighbouring frame was found.
    if (!AFiltro && Chaves.size() > 1 && !Quadros.empty()) {
        try {
            Comando = TextoComando(Link->ClientDataSet());
        } catch (const EnFraControle&) {
            // A frame without lookup dataset: the names stay as they are.
        }
    }
    QStringList Condicoes;
    // The last key belongs to the separator itself and is left out. Keys and frames are paired by
    // position: with three keys and one frame found, just the first key gets a condition.
    for (qsizetype I = 0; I + 1 < Chaves.size() && I < static_cast<qsizetype>(Quadros.size()); ++I) {
        TnFraControle* Quadro = Quadros[static_cast<std::size_t>(I)];
        const QString Texto = Quadro->Text();
        // A neighbour left blank puts no limit on its key, so values under any value of that key
        // are read.
        if (Texto.isEmpty()) {
            continue;
        }
        const QString Coluna = AFiltro ? Chaves[I] : nUtil::PegarCampoComAlias(Chaves[I], Comando);
        TnFieldDefinicao* DefQuadro = Quadro->FieldDefinicao();
        const TFieldType Tipo = DefQuadro != nullptr ? DefQuadro->TipoDadoOriginal() : ftString;
        // These characters can mark an interval or a list, which may expand to several conditions.
        // The parentheses around the result keep it one unit when the parts are joined with "and".
        if (Texto.contains(u'.') || Texto.contains(u';') || Texto.contains(u'(') || Texto.contains(u')')) {
            Condicoes << u'(' +
                             nUtilInclusao::FilterInterval({Coluna}, Texto,
                                                           {nUtilInclusao::FieldTypeToTypeInclusion(Tipo)}, false, 0,
                                                           -1, AFiltro) +
                             u')';
        } else {
            const QString Literal = AFiltro ? nUtil::ValorParaFiltroPorTipo(Texto, Tipo)
                                            : nUtil::ValorParaSQLPorTipo(Texto, Tipo);
            Condicoes << u'(' + Coluna + QStringLiteral(" = ") + Literal + u')';
        }
    }
    return Condicoes.join(QStringLiteral(" and "));
}

// The key values of one separator from its lookup; False when it has none to read (not a link,
// no lookup name or keys).
bool TnpqPowerParam::LerValoresSeparador(TnpqParamItem* Item, Integer Index) {
    TField* D = DataModel() != nullptr ? DataModel()->DoGetDicionario(Item) : nullptr;
    TnFieldDefinicao* DD = D != nullptr ? nUtilDB::Definicao(D) : nullptr;
    // The dictionary's control type decides when there is a definition; the parameter's own type
    // counts only without one.
    if (!EhTipoLink(DD != nullptr ? DD->TipoControle() : Item->CtrlType())) {
        return false;
    }
    // The parameter's own lookup name and keys take precedence, and the dictionary's fill in what
    // it leaves empty. Name and keys are chosen separately, so one may come from each source.
    const QString N = !Item->Consult().isEmpty() ? Item->Consult()
                      : DD != nullptr         ? DD->LinkLookupDataSetNome()
                                              : QString();
    const QStringList K = Nomes(!Item->ConsultFields().isEmpty() ? Item->ConsultFields()
                                : DD != nullptr                  ? DD->LinkLookupKeyFields()
                                                                 : QString());
    if (N.isEmpty() || K.isEmpty() || K.last().isEmpty()) {
        return false;
    }
    // Of a compound key only the last name gives the separator's values; the ones before it are
    // handled by FiltroLookupSeparador.
    const QString Chave = K.last();
    const TFieldType TipoCampo = D != nullptr ? D->DataType() : ftString;
    const TnpqTypeInclusionExV Tipo =
        Item->DataTypes(0) != tiUnknown ? Item->DataTypes(0) : nUtilInclusao::FieldTypeToTypeInclusion(TipoCampo);
    const QString Valor = Item->Value().trimmed();
    // A value that is no interval text of its type is refused before anything is read.
    TnpqDynAVariantPairEx Termos;
    nUtilInclusao::InterpretarInclusao(Termos, Valor, {Tipo});

    // Without a table name in the definition, the lookup name minus its first six characters is
    // tried. A name of six characters or fewer leaves nothing, so the values then come from the
    // module's dataset.
    const QString Tabela = DD != nullptr && !DD->NomeTabela().isEmpty() ? DD->NomeTabela() : N.mid(6);
    const bool Real = !Tabela.trimmed().isEmpty() && nUtilDB::TabelaExiste(Tabela);
    const QString Coluna = Real ? QStringLiteral("T_T.") + Chave : Chave;
    QString F = FiltroLookupSeparador(Item, !Real);
    // The two conditions are joined with nothing in between, so FilterInterval is told whether
    // another one already stands before its own.
    F += nUtilInclusao::FilterInterval({Coluna}, Valor, {Tipo}, !F.isEmpty(), 0, -1, !Real);

    // Null keys are skipped. The others are stored as filter text, the form in which the odometer
    // later hands them to the parameter.
    auto Ler = [Item](TDataSet* DS, TField* Campo) {
        for (DS->First(); !DS->Eof(); DS->Next()) {
            if (!Campo->IsNull()) {
                Item->SeparadorValoresAdd(nUtil::ValorParaFiltro(Campo->AsVariant()));
            }
        }
    };
    if (Real) {
        // For key Codigo and table Conta with no condition this gives "select distinct T_T.Codigo
        // from Conta T_T  order by 1": one run per key value, in ascending order.
        QString SQL = QStringLiteral("select distinct T_T.") + Chave + QStringLiteral(" from ") + Tabela +
                      QStringLiteral(" T_T ") + (F.isEmpty() ? QString() : QStringLiteral(" where ") + F) +
                      QStringLiteral(" order by 1");
        DoSQLSeparador(Chave, Tabela, F, Index, SQL);
        if (nDMConexao_U::nDMConexao == nullptr) {
            throw Exception(QStringLiteral("Sem conexão para ler os valores do separador."));
        }
        std::unique_ptr<TDataSet> DS(nDMConexao_U::nDMConexao->AbrirCommand(SQL));
        // The value is read by position, so a statement rewritten by the event must keep the key
        // as its first column.
        Ler(DS.get(), DS->Fields()->Fields(0));
        return true;
    }
    TDataSet* DS = nUtilDB::DataSetDoModulo(N);
    // The module's dataset is shared: its filter comes back afterwards.
    const QString Filtro = DS->Filter();
    const bool Filtrado = DS->Filtered();
    // The destructor also runs when opening or reading throws, so the filter is restored on that
    // path too. Filtering is off while the text changes. A dataset opened here stays open.
    struct TRestaurar {
        TDataSet* DS;
        QString Filtro;
        bool Filtrado;
        ~TRestaurar() {
            DS->SetFiltered(false);
            DS->SetFilter(Filtro);
            DS->SetFiltered(Filtrado);
        }
    } Restaurar{DS, Filtro, Filtrado};
    DS->SetFiltered(false);
    DS->SetFilter(F);
    if (!DS->Active()) {
        nUtilDB::AbrirDataSet(DS);
    }
    DS->SetFiltered(!F.isEmpty());
    Ler(DS, DS->FieldByName(Chave));
    return true;
}

// Prepares a split run and tells whether there is one. The chosen parameters have their values
// backed up, then their key values are read. SeparadoresFirst, SeparadoresNext and the captions
// work on the list left here.
bool TnpqPowerParam::MontarSeparadores() {
    // Values from an earlier split are restored first, so the backups taken below hold the user's
    // own values and not one of the odometer's.
    SeparadoresClear();
    if (!FSeparadoresUsar) {
        return false;
    }
    for (TnpqParamItem* Item : FParams) {
        if (Item == nullptr) {
            continue;
        }
        Item->SeparadorValoresClear();
        if (Item->TipoSeparar() != npqtsNenhuma && Item->SeparadorComporta().Contains(Item->TipoSeparar())) {
            Item->SetValorBackup(Item->Value());
            AddSeparador(Item);
        }
    }
    if (fSeparadores.empty()) {
        return false;
    }
    // Reading raises an event whose handler may change fSeparadores, so the loop walks a copy.
    const std::vector<TnpqParamItem*> Lista = fSeparadores;
    for (std::size_t K = 0; K < Lista.size(); ++K) {
        TnpqParamItem* Item = Lista[K];
        if (Item->TipoSeparar() != npqtsNormal || !LerValoresSeparador(Item, static_cast<Integer>(K))) {
            // A separator whose values cannot be read takes part with its present value alone, as
            // a wheel with a single position.
            Item->SeparadorValoresAdd(Item->Value());
        }
    }
    // Splitting pays only if some separator has two or more values. With one value apiece there is
    // a single combination, so the backups are restored and the run goes ahead unsplit.
    for (TnpqParamItem* Item : fSeparadores) {
        if (Item->SeparadorValoresCount() > 1) {
            return true;
        }
    }
    SeparadoresClear();
    return false;
}

// Puts the separators on their first values and points fSeparadorIndex at the last one, the wheel
// that turns fastest. SeparadoresNext relies on that position.
bool TnpqPowerParam::SeparadoresFirst() {
    for (TnpqParamItem* Item : fSeparadores) {
        Item->SeparadorValoresFirst();
    }
    fSeparadorIndex = SeparadoresCount() - 1;
    return !fSeparadores.empty();
}

// Advances to the next combination. With values 1, 2 for the first separator and x, y for the
// second, the order is 1/x, 1/y, 2/x, 2/y, and then false. From 1/y the second runs out, the first
// moves to 2 and the second restarts at x.
bool TnpqPowerParam::SeparadoresNext() {
    if (fSeparadorIndex < 0 || fSeparadorIndex >= SeparadoresCount()) {
        return false;
    }
    // The separator at K moves on; those after it start again once one before them moved.
    Integer K = fSeparadorIndex;
    while (!fSeparadores[static_cast<std::size_t>(K)]->SeparadorValoresNext()) {
        if (K == 0) {
            // Past the last combination: the values from before the split, the run's values left
            // as they were where bindings show them.
            RetornarSeparadores();
            return false;
        }
        --K;
    }
    for (std::size_t J = static_cast<std::size_t>(K) + 1; J < fSeparadores.size(); ++J) {
        fSeparadores[J]->SeparadorValoresFirst();
    }
    return true;
}

// True when no separator has a value left, so it can be asked before SeparadoresNext without
// moving anything. A separator with an empty value list counts as being on its last one.
bool TnpqPowerParam::SeparadoresUltimo() const {
    if (fSeparadores.empty()) {
        return false;
    }
    for (const TnpqParamItem* Item : fSeparadores) {
        if (Item->SeparadorValoresIndex() < Item->SeparadorValoresCount() - 1) {
            return false;
        }
    }
    return true;
}

// Puts back the values from before the split but keeps the list and the values read. Repeating it
// is harmless, since each backup is used once.
void TnpqPowerParam::RetornarSeparadores() {
    for (TnpqParamItem* Item : fSeparadores) {
        Item->RetornarValorBackup();
    }
    fSeparadorIndex = 0;
}

void TnpqPowerParam::SeparadoresClear() {
    // The backups must go back before the list is emptied, as the list is how the split parameters
    // are found.
    RetornarSeparadores();
    for (TnpqParamItem* Item : fSeparadores) {
        Item->RemoveFreeNotification(this);
    }
    fSeparadores.clear();
}

void TnpqPowerParam::SeparadoresAssign(TnpqPowerParam* _ASource) {
    // A copy of the source's list is passed on, so assigning a set to itself works although the
    // other overload clears fSeparadores before it adds. A null source empties the list.
    SeparadoresAssign(_ASource != nullptr ? std::vector<TnpqParamItem*>(_ASource->fSeparadores)
                                          : std::vector<TnpqParamItem*>());
}

// Shares the given parameters without touching their values or backups, unlike SeparadoresClear. A
// list with items switches splitting on; an empty one leaves the switch as it was.
void TnpqPowerParam::SeparadoresAssign(std::vector<TnpqParamItem*> _AItens) {
    for (TnpqParamItem* Item : fSeparadores) {
        Item->RemoveFreeNotification(this);
    }
    fSeparadores.clear();
    for (TnpqParamItem* Item : _AItens) {
        AddSeparador(Item);
    }
    if (!fSeparadores.empty()) {
        FSeparadoresUsar = true;
    }
}

// Two separators give a text such as "Empresa = 1_Conta = 20". SeparadoresCaptionParaCodigo takes
// the same layout apart, so the signs "_" and "=" must stay alike in both.
QString TnpqPowerParam::SeparadoresCaption() const {
    QStringList Partes;
    for (const TnpqParamItem* Item : fSeparadores) {
        Partes << Item->Caption() + QStringLiteral(" = ") + Item->Value();
    }
    return Partes.join(u'_');
}

// Finds the value of a field in a run's caption. For "Empresa = 1_Conta = 20" and a field held by
// the parameter captioned "Conta", the first piece is passed over and "20" is returned. The result
// is empty when no piece stands for the field.
QString TnpqPowerParam::SeparadoresCaptionParaCodigo(const QString& _ACampo, const QString& _ACaption) {
    // A field matches by dictionary name, by alias, or by alias with a leading "p": "CodigoConta"
    // is found under the alias "pCodigoConta".
    const auto RepresentaCampo = [](const TnpqParamItem* P, const QString& Campo) {
        return npqNames::Same(Campo, P->Dicionario()) || npqNames::Same(Campo, P->Alias()) ||
               npqNames::Same(u'p' + Campo, P->Alias());
    };
    const auto Representa = [&](const TnpqParamItem* P) {
        // A parameter for CodigoInquilino or CodigoProprietario also answers for CodigoPessoaFin.
        return RepresentaCampo(P, _ACampo) ||
               (npqNames::Same(_ACampo, u"CodigoPessoaFin") &&
                (RepresentaCampo(P, QStringLiteral("CodigoInquilino")) ||
                 RepresentaCampo(P, QStringLiteral("CodigoProprietario"))));
    };
    QString Resto = _ACaption;
    for (;;) {
        const qsizetype Sublinhado = Resto.indexOf(u'_');
        const QString Peca = Sublinhado < 0 ? Resto : Resto.left(Sublinhado);
        Resto = Sublinhado < 0 ? QString() : Resto.mid(Sublinhado + 1);
        const qsizetype Igual = Peca.indexOf(u'=');
        const QString Nome = (Igual < 0 ? Peca : Peca.left(Igual)).trimmed();
        const QString Valor = Igual < 0 ? QString() : Peca.mid(Igual + 1);
        // Once the caption is used up the next piece is empty, so this return also ends the loop.
        if (Nome.isEmpty()) {
            return QString();
        }
        const TnpqParamItem* Achado = nullptr;
        for (const TnpqParamItem* P : FParams) {
            if (P != nullptr && !P->IsDeleted && npqNames::Same(P->Caption(), Nome)) {
                Achado = P;
                break;
            }
        }
        // Captions are compared across all parameters first, because SeparadoresCaption writes
        // captions; alias and dictionary name are tried only when none matched.
        for (std::size_t I = 0; Achado == nullptr && I < FParams.size(); ++I) {
            const TnpqParamItem* P = FParams[I];
            if (P != nullptr && !P->IsDeleted &&
                (npqNames::Same(P->Alias(), Nome) || npqNames::Same(P->Dicionario(), Nome))) {
                Achado = P;
            }
        }
        if (Achado != nullptr && Representa(Achado)) {
            return Valor.trimmed();
        }
    }
}

void TnpqPowerParam::DoDepoisCriarFiltro(TObject* Frame, QString& Filtro) {
    const TnpqParamItem* Item = ParamOfControl(Frame);
    // The filter stays as it is when the sender is not a parameter's control or the parameter has
    // no additional condition.
    if (Item == nullptr || Item->ConsultFiltroAdic().trimmed().isEmpty()) {
        return;
    }
    Filtro = Filtro.isEmpty() ? Item->ConsultFiltroAdic() : Filtro + QStringLiteral(" and ") + Item->ConsultFiltroAdic();
}

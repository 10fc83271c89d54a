/*
 * Lets the user edit a component stored as text in a database field, either as raw text or through
 * one editor per property. On load, the class name at the head of the text is looked up in the
 * type list, the text is read into a new component and editors are built over it; on save, the
 * editors write back and the component becomes text again. Picking another type builds a new
 * component, carries the old values over and writes its text into the field. The component and its
 * class info are replaced together, after the editors over them are cleared. Plug-in libraries
 * stay loaded until the destructor has freed the component. The inspector variant replaces the
 * steps that build, clear and write back the editors, and keeps the rest of this flow.
 */
#include "frames/nFraCtrlDBMultData_U.h"

#include <QDir>
#include <QEvent>
#include <QWheelEvent>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "core/nTypInfo.h"
#include "core/nUtilDll.h"
#include "core/nUtilObjectText.h"
#include "frames/nDefBaseDll.h"
#include "frames/nTypInfoControles.h"
#include "frames/nUtilInspetor.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/os/Process.h"
#include "platform/widgets/SynEdit.h"
#include "ui/nButton_U.h"
#include "ui/nDBScrollBox_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nUtilSynEdit.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBMultData) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBMultDataJvInspector) {}

namespace {
// Pixels for one wheel notch and for one scroll bar step, shared so that both move the box
// equally.
constexpr Integer PassoRolagem = 20;

// "<name without its first letter>.dll", the library a type-list class comes from.
QString NomeDll(const QString& AClasse) {
    // For example, "TnDefVenda" gives "nDefVenda.dll".
    return AClasse.mid(1) + QStringLiteral(".dll");
}
// The library's own Exception carries its text as a QString; what() of other exceptions is taken
// as UTF-8.
QString MensagemDe(const std::exception& E) {
    if (const auto* X = dynamic_cast<const Exception*>(&E)) {
        return X->Message();
    }
    return QString::fromUtf8(E.what());
}
}  // namespace

// The box's wheel, notch by notch, to nDBScrollBoxMouseWheel.
class TnFraCtrlDBMultData::TFiltroRoda : public QObject {
public:
    explicit TFiltroRoda(TnFraCtrlDBMultData* AFra) : FFra(AFra) {}
    // Returning true for a wheel event stops the scroll area from scrolling as well, which would
    // move the box twice. Other events pass through untouched.
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() != QEvent::Wheel) {
            return false;
        }
        // The call is virtual, so a derived frame can change or drop the scrolling without a
        // filter of its own.
        FFra->nDBScrollBoxMouseWheel(FFra->nDBScrollBox, static_cast<QWheelEvent*>(Event)->angleDelta().y());
        return true;
    }

private:
    TnFraCtrlDBMultData* FFra;
};

TnFraCtrlDBMultData::TnFraCtrlDBMultData(TComponent* AOwner) : TnFraMultiText(AOwner) {
    SetBounds(Left(), Top(), 463, 183);
    nPageControl = new TnPageControl(this);
    nPageControl->SetName(QStringLiteral("nPageControl"));
    nPageControl->SetParent(this);
    nPageControl->SetBounds(72, 0, 389, 183);
    nPageControl->SetTabStop(false);
    // Without akRight the anchors let the pages follow the frame's height but not its width.
    nPageControl->SetAnchors(TAnchors{akLeft, akTop, akBottom});
    nPageControl->OnChange = MakeEvent(this, &TnFraCtrlDBMultData::nPageControlChange);

    const auto Pagina = [this](const char* Nome, const char* Caption) {
        auto* P = new TTabSheet(this);
        P->SetName(QString::fromLatin1(Nome));
        P->SetPageControl(nPageControl);
        P->SetCaption(QString::fromUtf8(Caption));
        return P;
    };
    TabSheetConfig = Pagina("TabSheetConfig", "Config.");
    TabSheetSynEdit = Pagina("TabSheetSynEdit", "Editar");
    TabSheetMulti = Pagina("TabSheetMulti", "Mult.");

    nFraCtrlNDEditGerar = new TnFraCtrlNDEdit(this);
    nFraCtrlNDEditGerar->SetName(QStringLiteral("nFraCtrlNDEditGerar"));
    nFraCtrlNDEditGerar->SetParent(TabSheetConfig);
    nFraCtrlNDEditGerar->SetAlign(alTop);
    TField* Pasta = nFraCtrlNDEditGerar->CriarField(ftString);
    Pasta->SetSize(0);
    Pasta->SetDisplayLabel(QStringLiteral("Pasta Destino"));
    nFraCtrlNDEditGerar->Configurar();
    nFraCtrlNDComboBoxTipos = new TnFraCtrlNDComboBox(this);
    nFraCtrlNDComboBoxTipos->SetName(QStringLiteral("nFraCtrlNDComboBoxTipos"));
    nFraCtrlNDComboBoxTipos->SetParent(TabSheetConfig);
    nFraCtrlNDComboBoxTipos->SetAlign(alTop);
    nFraCtrlNDComboBoxTipos->SetTop(0);
    btnGerar = new TnButton(this);
    btnGerar->SetName(QStringLiteral("btnGerar"));
    btnGerar->SetParent(TabSheetConfig);
    btnGerar->SetCaption(QStringLiteral("Gerar"));
    btnGerar->SetBounds(300, 52, 75, 25);
    btnGerar->OnClick = MakeEvent(this, &TnFraCtrlDBMultData::btnGerarClick);

    SynDfmSyn = new TSynDfmSyn(this);
    SynDfmSyn->SetName(QStringLiteral("SynDfmSyn"));
    DBSynEdit = new TDBSynEdit(this);
    DBSynEdit->SetName(QStringLiteral("DBSynEdit"));
    DBSynEdit->SetParent(TabSheetSynEdit);
    DBSynEdit->SetAlign(alClient);
    DBSynEdit->Font()->SetName(QStringLiteral("Courier New"));
    DBSynEdit->Font()->SetHeight(-13);
    DBSynEdit->SetHighlighter(SynDfmSyn);

    nDBScrollBox = new TnDBScrollBox(this);
    nDBScrollBox->SetName(QStringLiteral("nDBScrollBox"));
    nDBScrollBox->SetParent(TabSheetMulti);
    nDBScrollBox->SetAlign(alClient);
    nDBScrollBox->SetBorderStyle(bsNone);
    if (auto* Area = qobject_cast<QScrollArea*>(nDBScrollBox->Widget())) {
        // The bar's arrow buttons now move the box as far as one wheel notch does.
        Area->verticalScrollBar()->setSingleStep(PassoRolagem);
    }
    nDBScrollBox->OnLoadData = MakeEvent(this, &TnFraCtrlDBMultData::nDBScrollBoxLoadData);
    nDBScrollBox->OnSaveData = MakeEvent(this, &TnFraCtrlDBMultData::nDBScrollBoxSaveData);
    nDBScrollBox->OnSetReadOnly = MakeEvent(this, &TnFraCtrlDBMultData::nDBScrollBoxSetReadOnly);

    FRoda = std::make_unique<TFiltroRoda>(this);
    if (auto* Area = qobject_cast<QScrollArea*>(nDBScrollBox->Widget())) {
        // Qt delivers the wheel events of a scroll area to its viewport, so the filter sits there
        // and not on the area. The frame owns the filter, and Qt removes a destroyed filter object
        // from what it watches.
        Area->viewport()->installEventFilter(FRoda.get());
    }
    nPageControl->SetActivePage(TabSheetSynEdit);
    FList = std::make_unique<TStringList>();
    FList->SetSorted(true);
    SetInicialWidth(nPageControl->Width());
}

TnFraCtrlDBMultData::~TnFraCtrlDBMultData() {
    // The property frames and the edited component go before the libraries their classes live in.
    TnFraCtrlDBMultData::LimparPropriedades();
    LiberarCliente();
    FList.reset();
    for (TTipo& T : FTipos) {
        // A class that was already in the registry has handle 0 and is left alone. A plug-in's
        // class leaves the registry before its library is unloaded, since the registry would
        // otherwise point at a class that is no longer in memory.
        if (T.Info != nullptr && T.Info->Handle != 0) {
            if (T.Registrada) {
                UnRegisterClass(T.Info->Classe);
            }
            nUtilDll::THandleDll H = T.Info->Handle;
            nUtilDll::LiberarDll(H);
        }
    }
}

// The class info is built over the component, so it is freed first.
void TnFraCtrlDBMultData::LiberarCliente() {
    FClientClassInfo.reset();
    FClientClass.reset();
}

TWinControl* TnFraCtrlDBMultData::GetControl() const {
    return nPageControl;
}

// The text editor's binding is the one source for the field and the data source; loading, saving
// and type changes ask here.
TField* TnFraCtrlDBMultData::Field() const {
    return DBSynEdit->Field();
}

TDataSource* TnFraCtrlDBMultData::DataSource() const {
    return DBSynEdit->DataSource();
}

void TnFraCtrlDBMultData::SetDataSource(TDataSource* Value) {
    TnFraMultiText::SetDataSource(Value);
    DBSynEdit->SetDataSource(Value);
    nDBScrollBox->SetDataSource(Value);
}

void TnFraCtrlDBMultData::SetarField(TField* AField) {
    // A null field gives both controls an empty field name. They are bound before the inherited
    // call, because Field() answers from the editor.
    const QString Nome = AField != nullptr ? AField->FieldName() : QString();
    DBSynEdit->SetDataField(Nome);
    nDBScrollBox->SetDataField(Nome);
    TnFraMultiText::SetarField(AField);
}

void TnFraCtrlDBMultData::SetControlOnChange(const TNotifyEvent& Value) {
    DBSynEdit->OnChange = Value;
}

TNotifyEvent TnFraCtrlDBMultData::ControlOnChange() const {
    return DBSynEdit->OnChange;
}

void TnFraCtrlDBMultData::Configurar() {
    TnFraMultiText::Configurar();
    nUtilSynEdit::ConfigurarSynEdit(DBSynEdit);
    ConfigurarTipos();
}

void TnFraCtrlDBMultData::ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) {
    // The inherited rule comes first because the test below looks at the height it leaves: 122
    // becomes 195, while 123 stays.
    TnFraMultiText::ConfigurarAltura(AAlturaFixos, AQuantidade, ADisponivel);
    if (Height() <= 122) {
        SetHeight(195);
    }
}

// ---- Type list ---------------------------------------------------------------------------------

void TnFraCtrlDBMultData::ConfigurarTipos() {
    if (FConfig) {
        return;
    }
    // Set before the work starts, so a nested or later call returns at once, even when the set-up
    // below raised.
    FConfig = true;
    TField* Tipo = nFraCtrlNDComboBoxTipos->CriarField(ftString);
    Tipo->SetDisplayLabel(QStringLiteral("Tipo"));
    TnFieldDefinicao* DefTipo = nFraCtrlNDComboBoxTipos->FieldDefinicaoValido();
    DefTipo->SetComboBoxStyle(csDropDownList);
    TStringList Lista;
    if (TnFieldDefinicao* Def = FieldDefinicao()) {
        // A file named by the list is looked for as given when absolute, else in the program folder.
        const QString Nome = Def->NomesValores()->Text().trimmed();
        QString Arquivo;
        // A single line may be a file name; several lines can only be the list itself. With
        // "tipos.txt" the file is sought in the program folder, and if no such file exists the
        // line is taken as a list of one type.
        if (!Nome.isEmpty() && !Nome.contains(u'\n')) {
            Arquivo = QDir::isAbsolutePath(Nome) ? Nome : QDir(rtl::ProgramFolder()).filePath(Nome);
        }
        if (!Arquivo.isEmpty() && QFileInfo(Arquivo).isFile()) {
            Lista.LoadFromFile(Arquivo);
        } else {
            Lista.Assign(*Def->NomesValores());
        }
    }
    DefTipo->SetNomesValores(&Lista);
    nFraCtrlNDComboBoxTipos->Configurar();
    nFraCtrlNDComboBoxTipos->SetControlOnChange(
        MakeEvent(this, &TnFraCtrlDBMultData::nFraCtrlNDComboBoxTiposnComboBoxChange));
    TStrings* Itens = nFraCtrlNDComboBoxTipos->nComboBox->Items();
    TStringList* Valores = nFraCtrlNDComboBoxTipos->Valores();
    // A list with separate values shows captions and keeps the class names in the values; without
    // values the items themselves are the class names.
    const bool SemValores = Valores->Count() == 0;
    const Integer N = Itens->Count();
    for (Integer I = 0; I < N; ++I) {
        TTipo T;
        T.Nome = (SemValores ? Itens->Strings(I) : Valores->Strings(I)).trimmed();
        // An entry is added even when its class could not be loaded, so that FTipos, the items and
        // the values share the same indexes until the loop below.
        CarregarTipo(T);
        FTipos.push_back(std::move(T));
    }
    // Entries without a class leave the three lists at the same index. Going backwards keeps the
    // indexes still to be visited valid: with entries 1 and 2 of four to drop, deleting 2 first
    // leaves 1 in place.
    for (Integer I = N - 1; I >= 0; --I) {
        if (FTipos[I].Info == nullptr) {
            FTipos.erase(FTipos.begin() + I);
            Itens->Delete(I);
            if (!SemValores) {
                Valores->Delete(I);
            }
        }
    }
}

void TnFraCtrlDBMultData::CarregarTipo(TTipo& ATipo) {
    if (ATipo.Nome.isEmpty()) {
        return;
    }
    // The registry is asked first, so a class that is built in or already registered loads no
    // library and keeps handle 0.
    TClass Classe = GetClass(ATipo.Nome);
    nUtilDll::THandleDll Handle = 0;
    if (Classe == nullptr) {
        Classe = nUtilDll::CarregarClasseDll(NomeDll(ATipo.Nome), Handle);
        if (Classe == nullptr || !Classe->InheritsFrom(TComponent::StaticClass())) {
            // A library can load and still offer no usable class; it is released here because no
            // Info will hold its handle for the destructor.
            if (Handle != 0) {
                nUtilDll::LiberarDll(Handle);
            }
            return;
        }
    }
    // This catches a registry class that is no component; there is no library to release in that
    // case. The check is also what makes the later cast of a created instance to TComponent valid.
    if (!Classe->InheritsFrom(TComponent::StaticClass())) {
        return;
    }
    ATipo.Info = std::make_unique<TDataDllInfo>(Classe, Handle);
    // Registrada is set only when this frame did the registering, so the destructor does not
    // unregister a class that someone else registered. If registering raises, the message is shown
    // and the type stays in the list.
    if (GetClass(Classe->ClassName()) == nullptr) {
        try {
            RegisterClass(Classe);
            ATipo.Registrada = true;
        } catch (const std::exception& E) {
            nDialogs::nShowMessage(MensagemDe(E) + QStringLiteral("\r\nRegisterClass(c)"));
        }
    }
}

// Names compare without regard to case, and the first of two equal names wins. The pointer goes
// into FTipos, so it holds only while that vector is unchanged, which is the case once
// ConfigurarTipos has finished.
const TnFraCtrlDBMultData::TTipo* TnFraCtrlDBMultData::AcharTipo(const QString& ANome) const {
    for (const TTipo& T : FTipos) {
        if (T.Nome.compare(ANome, Qt::CaseInsensitive) == 0) {
            return &T;
        }
    }
    return nullptr;
}

QStringList TnFraCtrlDBMultData::Tipos() const {
    QStringList L;
    for (const TTipo& T : FTipos) {
        L << T.Nome;
    }
    return L;
}

const TDataDllInfo* TnFraCtrlDBMultData::TipoInfo(const QString& ANome) const {
    const TTipo* T = AcharTipo(ANome);
    return T != nullptr ? T->Info.get() : nullptr;
}

void TnFraCtrlDBMultData::MostrarTipo(const QString& ANome) {
    // Setting the combo's text can fire its change handler, which would take the displayed class
    // for a choice by the user and replace the object. The flag is lowered on an exception too, or
    // later choices would be ignored.
    FMostrandoTipo = true;
    try {
        nFraCtrlNDComboBoxTipos->SetText(ANome);
    } catch (...) {
        FMostrandoTipo = false;
        throw;
    }
    FMostrandoTipo = false;
}

QString TnFraCtrlDBMultData::TextoCampo() const {
    TField* F = Field();
    return F != nullptr ? F->AsString() : QString();
}

// ---- Loading and saving ------------------------------------------------------------------------

void TnFraCtrlDBMultData::nDBScrollBoxLoadData(TObject*, const QString& AText, bool& ALoaded) {
    TField* F = Field();
    if (F != nullptr && F->DataSet() != nullptr && F->DataSet()->State() == dsEdit) {
        // The first load after the dataset enters dsEdit keeps the present editors, so starting to
        // type does not rebuild them. Traced: a load while browsing sets the count to 0, the load
        // on entering edit finds 0 and is skipped, and the next one in the same edit finds 1 and
        // rebuilds. Inserting is not dsEdit, so it rebuilds and resets the count.
        if (FEditCount++ == 0) {
            ALoaded = true;
            return;
        }
    } else {
        FEditCount = 0;
    }
    // A load may come before Configurar, and the class lookup below needs the type list.
    ConfigurarTipos();
    // The editors work on the component, so they go before LiberarCliente frees it.
    LimparPropriedades();
    const QString Nome = nUtilObjectText::PegarNomeClasse(AText);
    MostrarTipo(Nome);
    const TTipo* Tipo = AcharTipo(Nome);
    LiberarCliente();
    if (Tipo == nullptr) {
        // A class outside the type list is never created, nor its library loaded.
        return;
    }
    const TClass Permitida = Tipo->Info->Classe;
    TReadOptions Opcoes;
    Opcoes.RootClass = Permitida;
    // The test is for equality, so even a descendant of the listed class is refused.
    Opcoes.AllowClass = [Permitida](TClass C) { return C == Permitida; };
    try {
        FClientClass.reset(nUtilObjectText::LerComponenteTexto(AText, nullptr, Opcoes));
    } catch (const std::exception& E) {
        // With no component left and ALoaded not set, a later save hands back the field's stored
        // text instead of overwriting it.
        FClientClass.reset();
        nDialogs::nShowMessage(QString(ClassName()) + QStringLiteral(": Criando objeto dos dados do campo:\r\n") +
                               MensagemDe(E));
        return;
    }
    FList->Clear();
    DoGetIgnoreList(FList.get(), FIsIgnore, FListIsFull);
    MontarPropriedades();
    ALoaded = true;
}

void TnFraCtrlDBMultData::nDBScrollBoxSaveData(TObject*, QString& AText) {
    if (FClientClass == nullptr) {
        // Nothing could be read: the stored text stays.
        AText = TextoCampo();
        return;
    }
    // The editors hold values not yet in the component; without this step the text would miss
    // them.
    GravarPropriedades();
    AText = nUtilObjectText::ComponenteParaTexto(FClientClass.get());
}

void TnFraCtrlDBMultData::nDBScrollBoxSetReadOnly(TObject*, bool) {}

void TnFraCtrlDBMultData::GravarPropriedades() {
    for (Integer I = 0; I < nDBScrollBox->ControlCount(); ++I) {
        // Controls in the box that are not property frames are passed over.
        if (auto* F = dynamic_cast<TnTIFra*>(nDBScrollBox->Controls(I))) {
            F->GravarProp();
        }
    }
}

void TnFraCtrlDBMultData::LimparPropriedades() {
    // Deleting a control takes it off its parent's list, which is what ends the loop; taking the
    // last one each time avoids skipping any.
    while (nDBScrollBox->ControlCount() > 0) {
        delete nDBScrollBox->Controls(nDBScrollBox->ControlCount() - 1);
    }
}

void TnFraCtrlDBMultData::ListaDoCliente() {
    if (auto* Def = dynamic_cast<TnBaseDef*>(FClientClass.get())) {
        FList->Assign(*Def->List());
        FIsIgnore = Def->ListIsIgnore();
        FListIsFull = Def->ListIsFull();
    } else {
        FList->Clear();
        // An empty list that is ignored leaves nothing out; with False the same empty list would
        // show no property at all.
        FIsIgnore = true;
        FListIsFull = false;
    }
}

void TnFraCtrlDBMultData::MontarPropriedades() {
    // Counted even when there is no component, so that a type change can tell whether a reload
    // came through here.
    FMontagens++;
    // Replacing the info frees the previous one, so callers clear the old editors with
    // LimparPropriedades first.
    FClientClassInfo = std::make_unique<TnClassInfo>(FClientClass.get());
    ListaDoCliente();
    if (FClientClass == nullptr) {
        return;
    }
    // No owner: the box frees them as their parent, and a large collection's frames are not
    // each announced to all the others an owner holds.
    nTypInfoControles::CriarControles(FClientClassInfo.get(), nullptr, nDBScrollBox, FList.get(), FIsIgnore,
                                      FListIsFull, QString(), 0, 2, QString(),
                                      MakeEvent(static_cast<TnDBScrollBox*>(nDBScrollBox), &TnDBScrollBox::DoChange));
}

void TnFraCtrlDBMultData::DoGetIgnoreList(TStrings* AList, bool& AIsIgnore, bool& AListIsFull) {
    if (OnGetIgnoreList) {
        OnGetIgnoreList(this, AList, AIsIgnore, AListIsFull);
    }
}

void TnFraCtrlDBMultData::DoCreateClientClass(TClass& AClass, TComponent*& AComp) {
    if (OnCreateClientClass) {
        OnCreateClientClass(this, AClass, AComp);
    }
}

// ---- Handlers ----------------------------------------------------------------------------------

void TnFraCtrlDBMultData::nFraCtrlNDComboBoxTiposnComboBoxChange(TObject*) {
    // The text was set by MostrarTipo during a load, not chosen by the user.
    if (FMostrandoTipo) {
        return;
    }
    const QString Escolhido = nFraCtrlNDComboBoxTipos->Text();
    const QString Atual = TextoCampo();
    // Choosing the class the field already holds keeps its data; an empty field goes on and gets a
    // new object.
    if (!Atual.isEmpty() && nUtilObjectText::PegarNomeClasse(Atual).compare(Escolhido, Qt::CaseInsensitive) == 0) {
        return;
    }
    const TTipo* Tipo = AcharTipo(Escolhido);
    if (Tipo == nullptr || Field() == nullptr) {
        return;
    }
    TClass Classe = Tipo->Info->Classe;
    TComponent* Comp = nullptr;
    DoCreateClientClass(Classe, Comp);
    // Novo owns the component from here, also one made by the event handler, so an exception
    // further down frees it.
    std::unique_ptr<TComponent> Novo(Comp);
    if (Novo == nullptr) {
        Novo.reset(static_cast<TComponent*>(Classe->CreateInstance(nullptr)));
    }
    auto Info = std::make_unique<TnClassInfo>(Novo.get());
    if (FClientClassInfo != nullptr && FClientClass != nullptr) {
        // Pending edits go into the old object first, so that the values handed to the new one are
        // current.
        GravarPropriedades();
        Info->Assign(FClientClassInfo.get(), nullptr, true, false);
    }
    // The order matters: the editors go first, then the old info, then the old component they both
    // refer to.
    LimparPropriedades();
    FClientClassInfo = std::move(Info);
    FClientClass = std::move(Novo);
    // Edit and the new text may each cause a reload. If one of them rebuilds the editors, it also
    // replaces FClientClass by a component read back from the text, and the counter has moved; if
    // not, the count is unchanged and the editors are built below.
    const Integer Montagens = FMontagens;
    TDataSet* Dados = Field()->DataSet();
    Dados->Edit();
    Field()->SetAsString(nUtilObjectText::ComponenteParaTexto(FClientClass.get()));
    if (FMontagens == Montagens) {
        // The reload that entering edit skips: the editors of the new object now.
        MontarPropriedades();
    }
}

void TnFraCtrlDBMultData::btnGerarClick(TObject*) {
    // The cast also gives null when no component is loaded, so the button then does nothing.
    auto* Def = dynamic_cast<TnBaseDef*>(FClientClass.get());
    if (Def == nullptr) {
        return;
    }
    const QString Pasta = nFraCtrlNDEditGerar->Text().trimmed();
    // The folder must already exist, as it is not created here; the exception leaves before Gerar
    // writes anything.
    if (Pasta.isEmpty() || !QFileInfo(Pasta).isDir()) {
        throw Exception(QStringLiteral("Pasta inválida! Indique a pasta do pacote para este processo."));
    }
    Def->Gerar(Pasta, true);
}

void TnFraCtrlDBMultData::nPageControlChange(TObject*) {
    if (nPageControl->ActivePage() == TabSheetSynEdit) {
        DBSynEdit->Refresh();
    } else if (nPageControl->ActivePage() == TabSheetMulti) {
        nDBScrollBox->Realign();
    }
}

void TnFraCtrlDBMultData::nDBScrollBoxMouseWheel(TObject*, Integer AWheelDelta) {
    auto* Area = qobject_cast<QScrollArea*>(nDBScrollBox->Widget());
    if (Area == nullptr) {
        return;
    }
    QScrollBar* Barra = Area->verticalScrollBar();
    // Whole notches; a high-resolution wheel's parts add up to them.
    FRestoRoda += AWheelDelta;
    // Division truncates towards zero and the remainder keeps its sign, so both directions behave
    // alike. Three deltas of 50 add up to 150: one notch, 20 pixels up, with 30 carried over; -150
    // gives one notch down and carries -30.
    const Integer Notches = FRestoRoda / 120;
    FRestoRoda -= Notches * 120;
    Barra->setValue(Barra->value() - Notches * PassoRolagem);
}

// ---- TnFraCtrlDBMultDataJvInspector ------------------------------------------------------------

TnFraCtrlDBMultDataJvInspector::TnFraCtrlDBMultDataJvInspector(TComponent* AOwner) : TnFraCtrlDBMultData(AOwner) {
    // Registered before the inspector is created, so the item types for lists and collections are
    // known when it first builds rows.
    TnInspetor::RegistrarItem(TStrings::StaticClass(), [](TnInspetor* I, TnInspetorItem* P, TnPropInfo* Prop) {
        return std::make_unique<TnInspetorTStringsItem>(I, P, Prop);
    });
    TnInspetor::RegistrarItem(TCollection::StaticClass(), [](TnInspetor* I, TnInspetorItem* P, TnPropInfo* Prop) {
        return std::make_unique<TnInspetorCollectionItem>(I, P, Prop);
    });
    JvInspector = new TnInspetor(this);
    JvInspector->SetName(QStringLiteral("JvInspector"));
    // As a child of the box the inspector is among the controls that the base LimparPropriedades
    // deletes, hence the override that only empties it.
    JvInspector->SetParent(nDBScrollBox);
    JvInspector->SetAlign(alClient);
    JvInspector->SetDivider(110);
    // Hooked up before the first object is inspected, so the rows made for it pass through the
    // handler.
    JvInspector->AfterItemCreate = MakeEvent(this, &TnFraCtrlDBMultDataJvInspector::JvInspectorAfterItemCreate);
}

TnFraCtrlDBMultDataJvInspector::~TnFraCtrlDBMultDataJvInspector() {
    // The inspector lets go of the component while it still exists; the base destructor, which
    // runs next, deletes the inspector with the box's other controls and then frees the component.
    JvInspector->Inspecionar(nullptr);
}

void TnFraCtrlDBMultDataJvInspector::LimparPropriedades() {
    // Focus is noted before the rows go and given back afterwards if the inspector can still take
    // it, so a reload does not throw the user out of it.
    const bool Focado = JvInspector->Focused();
    JvInspector->Inspecionar(nullptr);
    if (Focado && JvInspector->CanFocus()) {
        JvInspector->SetFocus();
    }
}

void TnFraCtrlDBMultDataJvInspector::MontarPropriedades() {
    const bool Focado = JvInspector->Focused();
    FMontagens++;
    FClientClassInfo = std::make_unique<TnClassInfo>(FClientClass.get());
    // FList must be filled before Inspecionar, because each new row checks it to decide whether it
    // is hidden.
    ListaDoCliente();
    JvInspector->Inspecionar(FClientClass.get());
    JvInspector->ExpandirTudo();
    if (Focado && JvInspector->CanFocus()) {
        JvInspector->SetFocus();
    }
}

// The wheel filter still consumes the events that reach the box, so the box itself stays put.
void TnFraCtrlDBMultDataJvInspector::nDBScrollBoxMouseWheel(TObject*, Integer) {}

void TnFraCtrlDBMultDataJvInspector::JvInspectorAfterItemCreate(TObject*, TnInspetorItem* AItem) {
    // An edited row reports to the box just as a property frame does, so a change takes the same
    // path to the field in both variants.
    AItem->OnValueChanged = MakeEvent(static_cast<TnDBScrollBox*>(nDBScrollBox), &TnDBScrollBox::DoChange);
    // The full dotted path is compared: "Fonte.Nome" in the list hides that row but not a
    // top-level "Nome".
    AItem->SetHidden(FList->IndexOf(AItem->FullName()) >= 0);
    if (dynamic_cast<TnInspetorTStringsItem*>(AItem) != nullptr) {
        AItem->SetMultiLine(true);
        AItem->SetRowSizing(90);
    }
}

// The report's side of its preview (event binding, printing, export, the after-print summary of
// page-break keys), the message-list forwarding, the data source switch and the handle table.
#include <QHash>
#include <QMutex>
#include <cstdint>
#include <limits>

#include "platform/classes/StringList.h"
#include "query/npqClass/npqEditorHooks.h"
#include "report/nrwClass.h"
#include "ui/nFraListaMensagem_U.h"
#include "viewer/nrwPreview.h"

namespace {

// Handles of the live reports; the next handle only grows.
struct THandleTable {
    // Held wherever Reports or Last is used, since all reports share the one table.
    QMutex Lock;
    QHash<Integer, TnrwReport*> Reports;
    // Raised before use, so the first handle is 1 and 0 is never given out.
    Integer Last = 0;
};

// A function-local static is built on first use, and the language makes that thread-safe, so the
// table is ready whenever the first report asks for a handle.
THandleTable& Handles() {
    static THandleTable Table;
    return Table;
}

// The limit is tested before the increment, because overflow of a signed integer is undefined.
// Handles are not reused, so the number of a destroyed report finds nothing instead of some other
// report.
Integer TakeHandle(TnrwReport* Report) {
    THandleTable& T = Handles();
    const QMutexLocker Guard(&T.Lock);
    if (T.Last == std::numeric_limits<Integer>::max()) {
        throw EnpqError(QStringLiteral("Erro: Não há mais identificadores de relatório"));
    }
    ++T.Last;
    T.Reports.insert(T.Last, Report);
    return T.Last;
}

void ErrorBox(const QString& Message) {
    npqUtil::ShowMessageDlg(Message, mtError, TMsgDlgButtons{mbOK});
}

// Keeps a number in the object slot of a string list, with no object behind it. The pointer must
// not be dereferenced or freed; PageCountOf turns it back into the count.
TObject* PageCountObject(Integer Count) {
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Count));
}

Integer PageCountOf(const TObject* Object) {
    return static_cast<Integer>(reinterpret_cast<std::intptr_t>(Object));
}

}  // namespace

// ---- Handle table -------------------------------------------------------------------------------

TnrwReport::THandleSlot::THandleSlot(TnrwReport* Report) : Value(TakeHandle(Report)) {}

TnrwReport::THandleSlot::~THandleSlot() {
    THandleTable& T = Handles();
    const QMutexLocker Guard(&T.Lock);
    T.Reports.remove(Value);
}

// An unknown handle gives null. The lock covers only the lookup, so the caller must make sure that
// the report lives as long as the pointer is used.
TnrwReport* TnrwReport::FindByHandle(Integer AHandle) {
    THandleTable& T = Handles();
    const QMutexLocker Guard(&T.Lock);
    return T.Reports.value(AHandle, nullptr);
}

// ---- Preview ------------------------------------------------------------------------------------

void TnrwReport::SetPreview(TnrwPreview* Value) {
    if (FPreview == Value) {
        return;
    }
    // The old preview is unbound while FPreview still points to it; after SetReference it could no
    // longer be reached from here.
    BindPreviewEvents(FPreview, false);
    SetReference(FPreview, Value);
    BindPreviewEvents(FPreview, true);
}

// Binding sets the preview's handlers to this report's; unbinding clears only the ones that are
// still this report's, so a freed report is never called.
void TnrwReport::BindPreviewEvents(TnrwPreview* Target, bool Bind) {
    if (Target == nullptr) {
        return;
    }
    // The events are built anew on each call instead of being stored. Unbinding relies on two
    // events made from the same object and method comparing equal.
    const TNotifyLoadScapes Load = MakeEvent(this, &TnrwReport::ForwardLoadScapes);
    const TNotifySaveScapes Save = MakeEvent(this, &TnrwReport::ForwardSaveScapes);
    const TnrwEventPreviewPrint After = MakeEvent(this, &TnrwReport::DoAfterPrint);
    if (Bind) {
        Target->OnLoadScapes = Load;
        Target->OnSaveScapes = Save;
        Target->OnAfterPrintInterno = After;
        return;
    }
    if (Target->OnLoadScapes == Load) {
        Target->OnLoadScapes.Clear();
    }
    if (Target->OnSaveScapes == Save) {
        Target->OnSaveScapes.Clear();
    }
    if (Target->OnAfterPrintInterno == After) {
        Target->OnAfterPrintInterno.Clear();
    }
}

// The data model is looked up when the event fires, so changing the model needs no new binding of
// the preview.
void TnrwReport::ForwardLoadScapes(TObject* _AScapesList) {
    if (DataModel() != nullptr) {
        DataModel()->LoadScapes(_AScapesList);
    }
}

void TnrwReport::ForwardSaveScapes(TObject* _AScapesList) {
    if (DataModel() != nullptr) {
        DataModel()->SaveScapes(_AScapesList);
    }
}

// Counts the printed pages for each page-break key and hands the summary to the model's handler.
// Keys A, B, A on pages 1 to 3 give A with 2 and B with 1. Without a handler no counting is done.
void TnrwReport::DoAfterPrint(TnrwPreview* _APreview, const QString& _ANomeImpressora, const QString& _APorta,
                              bool _AEhModoCaracter, Integer _AQuant, Integer _APaginaInicial,
                              Integer _APaginaFinal) {
    TnpqModel* Model = DataModel();
    if (Model == nullptr || !Model->OnAfertPrint) {
        return;
    }
    TStringList Resumo;
    // Find does a binary search and needs the list sorted, so both settings come before the first
    // entry. Keys that differ only in case share one count.
    Resumo.SetCaseSensitive(false);
    Resumo.SetSorted(true);
    // Pages count from 1 and the list from 0, and the range is cut to the keys present: pages 0 to
    // 99 with 5 keys count pages 1 to 5. An empty range still calls the handler, with an empty
    // summary.
    const Integer Ultima = std::min(_APaginaFinal, FChaveQuebraPaginaListas->Count());
    for (Integer Pagina = std::max(_APaginaInicial, 1); Pagina <= Ultima; ++Pagina) {
        const QString Chave = FChaveQuebraPaginaListas->Strings(Pagina - 1);
        Integer Index = -1;
        if (Resumo.Find(Chave, Index)) {
            Resumo.PutObject(Index, PageCountObject(PageCountOf(Resumo.Objects(Index)) + 1));
        } else {
            Resumo.AddObject(Chave, PageCountObject(1));
        }
    }
    // With sorting off the entries keep their order, but the handler may now insert or move them.
    // The list is local to this method, so the handler must not keep the pointer.
    Resumo.SetSorted(false);
    Model->OnAfertPrint(Model, this, _APreview, _ANomeImpressora, _APorta, _AEhModoCaracter, _AQuant,
                        _APaginaInicial, _APaginaFinal, &Resumo);
}

// Without a preview the user gets a message and the caller false; otherwise the result is the
// preview's own.
bool TnrwReport::PrintReport(bool bShowDialog, Integer iFirstPage, Integer iLastPage) {
    if (FPreview == nullptr) {
        ErrorBox(QStringLiteral("Erro: A propriedade de TnrwReport.Preview deve ser nomeada para imprimir um relatório."));
        return false;
    }
    return FPreview->PrintReport(bShowDialog, iFirstPage, iLastPage);
}

bool TnrwReport::ExportReport(const QString& sFileName, const QString& sPassword, bool _APodeExportar) {
    if (FPreview == nullptr) {
        ErrorBox(QStringLiteral("Erro: A propriedade de TnrwReport.Preview deve ser nomeada para exportar um relatório."));
        return false;
    }
    return FPreview->ExportReport(sFileName, sPassword, _APodeExportar);
}

bool TnrwReport::ShowExportDialog() {
    if (FPreview == nullptr) {
        ErrorBox(QStringLiteral("Erro: A propriedade de TnrwReport.Preview deve ser nomeada para exportar um relatório."));
        return false;
    }
    // The dialog is reached through a hook that may be unset, so it is tested before the call.
    if (!npqEditor::Hooks().ReportExportDialog) {
        npqEditor::RaiseNoEditor(QStringLiteral("A exportação"));
    }
    return npqEditor::Hooks().ReportExportDialog(this, FPreview, nullptr, nrwteArquivo);
}

// ---- Data source --------------------------------------------------------------------------------

void TnrwReport::SetUseTable(TnrwType Value) {
    TnpqPowerQuery::SetUseTable(Value);
    // While a definition is read there are no columns yet, and no selection is made up here.
    if (Value == nrwQuery || ComponentState().Contains(csLoading)) {
        return;
    }
    // The first query may be asked for only when there is at least one.
    if (GetQueryCount() > 0) {
        GetQueries(0)->ClearValues();
    }
}

// The flag spares the search through the objects. Rich text counts as a memo here.
bool TnrwReport::HasMemo() {
    if (fHasMemoField) {
        return true;
    }
    return std::any_of(FObjects.begin(), FObjects.end(), [](const TnpqObject* Item) {
        return Item->ObjectType() == npqObjectMemo || Item->ObjectType() == npqObjectRichText;
    });
}

// ---- Message list -------------------------------------------------------------------------------

void TnrwReport::SetnFraListaMensagem(TnFraListaMensagem* Value) {
    SetReference(FnFraListaMensagem, Value);
}

// Like the other Msg methods, does nothing when no list is set, so callers can send messages
// without testing for one.
void TnrwReport::MsgConfigurar(const TnStringArray& _AColunas) {
    if (FnFraListaMensagem != nullptr) {
        FnFraListaMensagem->Configurar(_AColunas);
    }
}

void TnrwReport::MsgLimparListaMensagem() {
    if (FnFraListaMensagem != nullptr) {
        FnFraListaMensagem->LimparListaMensagem();
    }
}

void TnrwReport::MsgMensagem(const QString& _AMensagem) {
    if (FnFraListaMensagem != nullptr) {
        FnFraListaMensagem->Mensagem(_AMensagem);
    }
}

void TnrwReport::MsgMensagem(Integer _AImageIndex, const QString& _AMensagem) {
    if (FnFraListaMensagem != nullptr) {
        FnFraListaMensagem->Mensagem(_AImageIndex, _AMensagem);
    }
}

void TnrwReport::MsgMensagem(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem) {
    if (FnFraListaMensagem != nullptr) {
        FnFraListaMensagem->Mensagem(_AnTipoMensagem, _AMensagem);
    }
}

void TnrwReport::MsgMensagem(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem,
                             const TnStringArray& _AStrings) {
    if (FnFraListaMensagem != nullptr) {
        FnFraListaMensagem->Mensagem(_AnTipoMensagem, _AMensagem, _AStrings);
    }
}

// An empty string also stands for a missing list, so the result alone does not tell the two cases
// apart.
QString TnrwReport::MsgGerarTxtConteudo() const {
    return FnFraListaMensagem != nullptr ? FnFraListaMensagem->GerarTxtConteudo() : QString();
}

// The report's event object of a parameter set: its library and its lifetime.
#include "query/npqClass/npqEventosRelatorio.h"

#include "query/npqClass/npqPowerQuery.h"
#include "query/npqClass/npqSchema.h"
#include "sdk/npqReportCode.h"

// Answers nullptr, which CriarObjetoEvento takes as a report without events: it keeps neither
// object nor library and returns False.
std::unique_ptr<TnpqEventosRelatorio> TnpqPowerQuery::CriarEventos(const TnrwEventosClasse* /*Classe*/,
                                                                    rtl::TSharedLibrary& /*Biblioteca*/) {
    return nullptr;
}

// Drops the earlier object first, so a False answer leaves the set with no object and no library.
// The new pair stays in locals until the last step has succeeded.
bool TnpqPowerParam::CriarObjetoEvento() {
    LiberarObjetoEvento();
    auto* Report = dynamic_cast<TnpqPowerQuery*>(FParent);
    if (Report == nullptr || !Report->IsReport || Report->DllName().trimmed().isEmpty()) {
        return false;
    }
    const QString Path = npqClass::LocateReportLibrary(Report->DllName(), false, Report->DataModel());
    if (Path.isEmpty()) {
        return false;
    }
    auto Library = std::make_unique<rtl::TSharedLibrary>();
    if (!Library->Load(Path)) {
        return false;
    }
    auto ClassDll = reinterpret_cast<TnrwClassDllProc>(Library->Resolve("ClassDll"));
    if (ClassDll == nullptr) {
        return false;
    }
    const TnrwEventosClasse* Classe = nullptr;
    {
        rtl::TForeignCall Guard(*Library);
        Classe = ClassDll();
    }
    // Size is compared first, so a table too short for this layout is turned down before its later
    // fields are read.
    if (Classe == nullptr || Classe->Size < sizeof(TnrwEventosClasse) || Classe->Versao != NRW_API_VERSAO ||
        Classe->Criar == nullptr || Classe->Liberar == nullptr) {
        return false;
    }
    std::unique_ptr<TnpqEventosRelatorio> Objeto;
    try {
        Objeto = Report->CriarEventos(Classe, *Library);
    } catch (const std::exception&) {
        return false;
    }
    if (!Objeto) {
        return false;
    }
    // The members change only here, once both library and object exist.
    FHDll = std::move(Library);
    FObjectEvento = std::move(Objeto);
    return true;
}

// The new handlers capture a bare pointer, so LiberarObjetoEvento must take them out before the
// object goes. FHandlersDoObjeto stops a second call from saving the object's own handlers as the
// host's, which would lose the real ones.
void TnpqPowerParam::InstalarEventosRelatorio() {
    TnpqEventosRelatorio* Objeto = FObjectEvento.get();
    if (Objeto == nullptr || FHandlersDoObjeto) {
        return;
    }
    FHostParamEnter = OnParamEnter;
    FHostParamExit = OnParamExit;
    FHostParamChange = OnParamChange;
    OnParamEnter = [Objeto](TObject* Sender, TnpqParamItem* Param) { Objeto->ParamEnter(Sender, Param); };
    OnParamExit = [Objeto](TObject* Sender, TnpqParamItem* Param) { Objeto->ParamExit(Sender, Param); };
    OnParamChange = [Objeto](TObject* Sender, TnpqParamItem* Param) { Objeto->ParamChange(Sender, Param); };
    FHandlersDoObjeto = true;
}

void TnpqPowerParam::LiberarObjetoEvento() {
    // Without the flag the current handlers are the host's own and stay as they are.
    if (FHandlersDoObjeto) {
        OnParamEnter = FHostParamEnter;
        OnParamExit = FHostParamExit;
        OnParamChange = FHostParamChange;
        FHostParamEnter = nullptr;
        FHostParamExit = nullptr;
        FHostParamChange = nullptr;
        FHandlersDoObjeto = false;
    }
    // The object frees its instance through the library: the library goes last.
    FObjectEvento.reset();
    FHDll.reset();
}

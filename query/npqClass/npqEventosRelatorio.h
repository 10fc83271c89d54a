#pragma once
// The report's event object, as the parameter screen sees it: made from the report library's
// "ClassDll" by the report (TnpqPowerQuery::CriarEventos) and owned by the report's parameter
// set (TnpqPowerParam::CriarObjetoEvento). The engine's side lives in report/.
class TObject;
class TWinControl;
class TnpqParamItem;

class TnpqEventosRelatorio {
public:
    virtual ~TnpqEventosRelatorio() = default;
    // Around the building of the screen in Parent.
    virtual void AntesMontarTela(TWinControl* Parent) = 0;
    virtual void DepoisMontarTela(TWinControl* Parent) = 0;
    // The parameter handlers of the screen (Param may be nil).
    virtual void ParamChange(TObject* Sender, TnpqParamItem* Param) = 0;
    virtual void ParamEnter(TObject* Sender, TnpqParamItem* Param) = 0;
    virtual void ParamExit(TObject* Sender, TnpqParamItem* Param) = 0;
};

// A plug-in library supplying a routine data module through "GetClass", as routine plug-ins of
// kind 255 do (without a form of its own). Its framework symbols resolve against the program that loads it.
#include "data/datasets/nDM_U.h"
#include "forms/nUtilForm.h"

namespace {

class TDMRotinaDll : public TnDM, public InDMPower {
    TARNEX_CLASS(TDMRotinaDll, TnDM)
public:
    explicit TDMRotinaDll(TComponent* AOwner = nullptr) : TnDM(AOwner) {}
    nUtilDll::THandleDll DllHandle() const override { return FHandle; }
    void SetDllHandle(nUtilDll::THandleDll Value) override { FHandle = Value; }
    TComponent* CriarForm() override { return nullptr; }
    QString AbrirParam(const QString&) override { return QString(); }
    QString GetLogSaida() override { return QString(); }

private:
    nUtilDll::THandleDll FHandle = 0;
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TDMRotinaDll) {}

extern "C" __attribute__((visibility("default"))) TClass GetClass() {
    return TDMRotinaDll::StaticClass();
}

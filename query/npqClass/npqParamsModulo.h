#pragma once
// What a parameter set asks of the parameter module that owns it (the runners' modules implement
// it): while NaoGravarIniParams is set, the set's screen neither reads nor writes the ini file.
class InpqModuloParams {
public:
    virtual ~InpqModuloParams() = default;
    virtual bool NaoGravarIniParams() const = 0;
    virtual void SetNaoGravarIniParams(bool Value) = 0;
};

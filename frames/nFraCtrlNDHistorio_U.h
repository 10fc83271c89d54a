#pragma once
// TnFraCtrlNDHistorio: a history text written by filling a template sentence. "Pagamento NF
// [NUMERONF] de [DATA]" shows the word "Pagamento", a frame labelled "NF" for the dictionary
// field NUMERONF and one labelled "de" for DATA; the text is each frame's value followed by "|"
// ("123|01/02/2020|"). The template comes from Historio or, on every text write, OnGetHistorico;
// the line is rebuilt only when it changes.
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlDB_U.h"

class TnScrollBox;

// Sender, the template the handler fills in.
using TOnGetHistorico = TEvent<void(TObject* Sender, QString& AHistorico)>;

namespace nFraHistorio {
// Each inner frame's value followed by "|".
QString Juntar(TWinControl* ABox);
// Part I of "a|b|" to the I-th inner frame while parts last; a frame that refuses its part is
// cleared. Every inner frame is cleared first.
void Distribuir(TWinControl* ABox, const QString& AValor);
void LimparFrames(TWinControl* ABox);
// A different AValor becomes AHistorio and AMontar runs with AEmSet raised.
void TrocarHistorio(QString& AHistorio, bool& AEmSet, const QString& AValor, const std::function<void()>& AMontar);
}  // namespace nFraHistorio

class TnFraCtrlNDHistorio : public TnFraCtrlND {
    TARNEX_CLASS(TnFraCtrlNDHistorio, TnFraCtrlND)
public:
    explicit TnFraCtrlNDHistorio(TComponent* AOwner = nullptr);
    TWinControl* GetControl() const override;
    void Clear() override;
    // Height (ADisponivel - AAlturaFixos) div AQuantidade, at least 122; 122 or less then 195.
    void ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) override;
    // Given to every inner frame made from now on.
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override { return FControlOnChange; }
    const QString& Historio() const { return FHistorio; }
    void SetHistorio(const QString& Value);
    // The template and the frames of its line (a bracketed name not in the dictionary raises).
    void MontarControles();

    TOnGetHistorico OnGetHistorico;
    TnScrollBox* nScrollBox = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;

private:
    void nScrollBoxResize(TObject* Sender);
    bool FEmSetHistorio = false;
    TNotifyEvent FControlOnChange;
    QString FHistorio;
};

// The data-bound twin over the scroll-box base: the template of the current record is asked of
// OnGetHistorico whenever the box loads (the first reload after the record went into edit keeps
// the line and the values typed). Typing into the inner edits and memos of a string field stops
// once the whole text has the field's size (a replaced selection still goes in), and "|" is
// refused, both with a beep. Validation trims a stored text to the template's values.
class TnFraCtrlDBHistorio : public TnFraCtrlDBScrollBox {
    TARNEX_CLASS(TnFraCtrlDBHistorio, TnFraCtrlDBScrollBox)
public:
    explicit TnFraCtrlDBHistorio(TComponent* AOwner = nullptr);
    void Clear() override;
    const QString& Historio() const { return FHistorio; }
    // A different template is laid out at once (the box loads again).
    void SetHistorio(const QString& Value);
    // The number of "[" in the template.
    virtual Integer ContarCampos() const;
    void ValidarDado() override;

    TOnGetHistorico OnGetHistorico;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    void FrameResize() override;

private:
    void nDBScrollBoxLoadData(TObject* Sender, const QString& AText, bool& ALoaded);
    void Montar();
    void FiltrarTecla(TWinControl* AControle, QChar& Key);
    bool FEmSetHistorio = false;
    Integer FEditCount = 0;
    QString FHistorio;
};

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
    // With variables in NomesValores: the "[ ]" button and the popup menu of the lines.
    void Configurar() override;
    void Alinhar(Integer ALabelWidth) override;
    // "Variáveis": the chosen line from its first "[" on goes to the end of the active edit; from
    // the button also into the field, and the edit takes the focus.
    void nBtnCliqueClick(TObject* Sender);
    // A line of the popup replaces the active edit's selection.
    void PopupMenuClick(TObject* Sender);
    // The unbound edit last entered, else the last one of the line.
    TnFraCtrlNDEdit* GetActiveControl() const;
    // nPopupMenu while the definition has variables.
    TnPopupMenu* PopupMenu() const { return FPopupAtivo ? nPopupMenu : nullptr; }

    TOnGetHistorico OnGetHistorico;
    TnPopupMenu* nPopupMenu = nullptr;
    TMenuItem* miExibirListaVar = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    void FrameResize() override;

private:
    void nDBScrollBoxLoadData(TObject* Sender, const QString& AText, bool& ALoaded);
    void Montar();
    void FiltrarTecla(TWinControl* AControle, QChar& Key);
    bool FEmSetHistorio = false;
    TWinControl* FActiveControl = nullptr;
    bool FPopupAtivo = false;
    Integer FEditCount = 0;
    QString FHistorio;
};

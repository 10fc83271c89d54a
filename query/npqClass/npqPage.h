#pragma once
// The page, label, display-format and program-text settings of definitions and data models.
// They stream as sub-objects of their owner ("Page.MarginTop = 0.5"), each property only when it
// differs from its default.
//
//   TnpqPage Page;
//   Page.SetMarginTop(0.5);            // written as MarginTop; the other margins stay 0.3
//   Page.HeaderFont()->SetSize(12);    // the header font is written too
#include <QString>
#include <functional>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/rtl/Types.h"
#include "viewer/npqTypes.h"

class TFont;

// Page size, margins (inches), captions and fonts of a printed definition.
class TnpqPage : public TPersistent {
    TARNEX_CLASS(TnpqPage, TPersistent)
public:
    TnpqPage();
    ~TnpqPage() override;

    // The defaults of a new page; AIsCreate has no effect.
    void SetDefaults(bool AIsCreate = false);
    // From another page only (anything else leaves this one as it is); ChangeTop and ChangeLeft
    // are not copied.
    void Assign(TPersistent* Source) override;

    const QString& FooterCaption() const { return FFooterCaption; }
    void SetFooterCaption(const QString& Value) { FFooterCaption = Value; }
    const QString& HeaderCaption() const { return FHeaderCaption; }
    void SetHeaderCaption(const QString& Value) { FHeaderCaption = Value; }
    const QString& TitleCaption() const { return FTitleCaption; }
    void SetTitleCaption(const QString& Value) { FTitleCaption = Value; }
    TFont* FooterFont() const { return FFooterFont.get(); }
    TFont* HeaderFont() const { return FHeaderFont.get(); }
    TFont* RecordFont() const { return FRecordFont.get(); }
    TFont* TitleFont() const { return FTitleFont.get(); }

    double MarginBottom() const { return FMarginBottom; }
    void SetMarginBottom(double Value) { FMarginBottom = Value; }
    double MarginLeft() const { return FMarginLeft; }
    void SetMarginLeft(double Value) { FMarginLeft = Value; }
    double MarginRight() const { return FMarginRight; }
    void SetMarginRight(double Value) { FMarginRight = Value; }
    double MarginTop() const { return FMarginTop; }
    void SetMarginTop(double Value) { FMarginTop = Value; }
    double PageHeight() const { return FPageHeight; }
    void SetPageHeight(double Value) { FPageHeight = Value; }
    double PageWidth() const { return FPageWidth; }
    void SetPageWidth(double Value) { FPageWidth = Value; }
    TnpqPageSize PageSize() const { return FPageSize; }
    void SetPageSize(TnpqPageSize Value) { FPageSize = Value; }
    TnpqPageOrientation PageOrientation() const { return FPageOrientation; }
    void SetPageOrientation(TnpqPageOrientation Value) { FPageOrientation = Value; }

    // How far the last confirmed page setup moved the top and the left margin (new - old).
    double ChangeTop = 0;
    double ChangeLeft = 0;

    // Whether each property is written: a font unlike its default, a margin whose
    // round(value * 100000) is not 30000, a page size other than 8.5 x 11.
    bool IsFooterFontStored() const;
    bool IsHeaderFontStored() const;
    bool IsRecordFontStored() const;
    bool IsTitleFontStored() const;
    bool IsMarginBottomStored() const;
    bool IsMarginLeftStored() const;
    bool IsMarginRightStored() const;
    bool IsMarginTopStored() const;
    // While this answers true every margin is written, defaults too (a reader that sees the
    // owner's resolution takes a margin it does not find as 0).
    void SetAllMarginsStored(std::function<bool()> Hook) { FAllMarginsStored = std::move(Hook); }
    // A margin of 0 is written too (the writer leaves zero floats out, and 0 would read back as
    // the default 0.3).
    void DefineProperties(TFiler* Filer) override;
    bool IsPageHeightStored() const;
    bool IsPageWidthStored() const;

private:
    QString FFooterCaption;
    std::unique_ptr<TFont> FFooterFont;
    QString FHeaderCaption;
    std::unique_ptr<TFont> FHeaderFont;
    double FMarginBottom = 0.3;
    double FMarginLeft = 0.3;
    double FMarginRight = 0.3;
    double FMarginTop = 0.3;
    double FPageHeight = 11.0;
    double FPageWidth = 8.5;
    TnpqPageSize FPageSize = npqPageLetter;
    TnpqPageOrientation FPageOrientation = npqPagePortrait;
    std::unique_ptr<TFont> FRecordFont;
    QString FTitleCaption;
    std::unique_ptr<TFont> FTitleFont;
    std::function<bool()> FAllMarginsStored;

    bool IsMarginStored(double Value) const;
};

// Label-sheet layout: counts across and down, gutters and label size in inches.
class TnpqLabels : public TPersistent {
    TARNEX_CLASS(TnpqLabels, TPersistent)
public:
    TnpqLabels() = default;

    // Off, no labels, every length 0.
    void SetDefaults();
    // From other labels: all seven values; other sources raise the assign error.
    void Assign(TPersistent* Source) override;

    bool Active = false;
    Byte NumberAcross = 0;
    Byte NumberDown = 0;
    double GutterAcross = 0;
    double GutterDown = 0;
    double LabelHeight = 0;
    double LabelWidth = 0;
};

// Default display masks of result fields.
class TnpqDisplay : public TPersistent {
    TARNEX_CLASS(TnpqDisplay, TPersistent)
public:
    TnpqDisplay() = default;

    void Assign(TPersistent* Source) override;

    QString FormatCurrency = QStringLiteral("$#,#.00");
    QString FormatDate = QStringLiteral("ddddd");
    QString FormatDateTime = QStringLiteral("c");
    QString FormatFloat = QStringLiteral("#,#.00");
    QString FormatTime = QStringLiteral("t");
};

// Program texts and help file of a data model.
class TnpqAbout : public TPersistent {
    TARNEX_CLASS(TnpqAbout, TPersistent)
public:
    TnpqAbout() = default;

    void Assign(TPersistent* Source) override;

    const QString& HelpFile() const { return FHelpFile; }
    // "WBXUSER.HLP", exactly so, is refused and the old name kept.
    void SetHelpFile(const QString& Value);

    QString Comments;
    QString CompanyName;
    QString Copyright;
    Integer HelpContext = 0;
    QString HelpCaption = QStringLiteral("&Help");
    QString LegalNotice;
    QString ProgramTitle = QStringLiteral("X");
    QString ProgramVersion = QStringLiteral("Version 4.0");
    QString UserName;

private:
    QString FHelpFile = QStringLiteral("npqUSER.HLP;nrwUSER.HLP");
};

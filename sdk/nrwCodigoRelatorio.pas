{ Report code in Free Pascal (Delphi mode) against the engine's C interface (npqReportCode.h).

  A report library:

    library Vendas;
    uses nrwCodigoRelatorio;
    procedure Corpo(Report: TnrwRelatorio);
    begin
      Report.TabFirst;
      while not Report.TabEof do begin
        Report.DelphiPrintSection(8);
        Report.TabNext;
      end;
    end;
    function Imprimir(Handle: Int32; Api: PnrwApi): Int32; cdecl;
    begin
      Result := ExecutarRelatorio(Handle, Api, Corpo);
    end;
    exports Imprimir;
    end.

  built with  fpc -Mdelphi -Cg -O2 -Fu<this folder> -o libVendas.so vendas.pas

  A report's event object (export "ClassDll") is a class derived from TnrwReportEvents:

    type
      TVendas = class(TnrwReportEvents)
        function ZebraSections: TnrwInteiros; override;
        procedure Imprimir; override;
      end;
    function ClassDll: PnrwEventosClasse; cdecl;
    begin
      Result := EventosDaClasse(TVendas);
    end;
    exports ClassDll;

  Every operation that the engine refuses raises EnrwCodigo with the engine's message;
  ExecutarRelatorio hands an exception of the body back as an error status, so no exception
  crosses into the engine. Texts are UTF-8 both ways: the library's system code page is UTF-8,
  and a text in another code page (a literal of a source compiled with -FcCP1252) is converted
  on its way to the engine. }
unit nrwCodigoRelatorio;

{$mode delphi}{$H+}
{$packrecords c}
{$codepage utf8}

interface

{ The RTL's own string conversions (fpwidestring, with the Windows-1252 table): unlike cwstring
  they leave the host program's C locale alone. }
uses fpwidestring, cp1252, SysUtils, Variants;

const
  NRW_API_VERSAO = 1;
  nrwOk = 0;
  nrwErro = 1;
  nrwErroBuffer = 5;
  nrwAbortado = 6;

  nrwObjetoLabel = 0;
  nrwObjetoMemo = 1;
  nrwObjetoRichText = 2;
  nrwObjetoShape = 3;
  nrwObjetoImage = 4;
  nrwObjetoGrafico = 5;
  nrwObjetoBarcode = 6;

type
  PInt32 = ^Int32;
  PPAnsiChar = ^PAnsiChar;

  { Kinds of message of the report's message list, in the engine's order. }
  TnTipoMensagem = (ntMsgErro, ntMsgAviso, ntMsgIncosistencia, ntMsgSQL, ntMsgInformacao, ntMsgConfirmacao,
    ntMsgExclusao, ntMsgRobo, ntMsgRoboAlerta);

  TnrwApi = record
    Size: UInt32;
    Versao: UInt32;
    UltimoErro: function(Buffer: PAnsiChar; BufferSize: Int32; Needed: PInt32): Int32; cdecl;
    ReportarErro: function(Handle: Int32; Mensagem: PAnsiChar; Length: Int32): Int32; cdecl;
    DelphiPrintSection: function(Handle, Section: Int32): Int32; cdecl;
    RepPrintSection: function(Handle, Section: Int32; Result: PInt32): Int32; cdecl;
    DelphiCanPrintSection: function(Handle, Section: Int32; Result: PInt32): Int32; cdecl;
    DelphiCanPrintSections: function(Handle: Int32; Pairs: PInt32; Count: Int32; Result: PInt32): Int32; cdecl;
    CSLShowProgress: function(Handle, Count, Total: Int32; Cancelled: PInt32): Int32; cdecl;
    GetCSLIsPageEnd: function(Handle: Int32; Value: PInt32): Int32; cdecl;
    SetCSLIsPageEnd: function(Handle, Value: Int32): Int32; cdecl;
    GetDelphiIni: function(Handle: Int32; Value: PInt32): Int32; cdecl;
    SetDelphiIni: function(Handle, Value: Int32): Int32; cdecl;
    GetDelphiObjCaption: function(Handle: Int32; Name: PAnsiChar; NameLength: Int32; Buffer: PAnsiChar;
      BufferSize: Int32; Needed: PInt32): Int32; cdecl;
    SetDelphiObjCaption: function(Handle: Int32; Name: PAnsiChar; NameLength: Int32; Value: PAnsiChar;
      ValueLength: Int32): Int32; cdecl;
    DelphiObjProperty: function(Handle: Int32; ObjName: PAnsiChar; ObjNameLength: Int32; PropName: PAnsiChar;
      PropNameLength: Int32; NewValue: PAnsiChar; NewValueLength: Int32; Buffer: PAnsiChar; BufferSize: Int32;
      Needed: PInt32): Int32; cdecl;
    ItemPorNome: function(Handle, Kind: Int32; Name: PAnsiChar; NameLength: Int32; Exists: PInt32): Int32; cdecl;
    WrapTextFixa: function(Handle: Int32; ItemName: PAnsiChar; ItemNameLength: Int32; Text: PAnsiChar;
      TextLength, NaoPorChar1: Int32; Buffer: PAnsiChar; BufferSize: Int32; Needed: PInt32): Int32; cdecl;
    TabFirst: function(Handle: Int32): Int32; cdecl;
    TabNext: function(Handle: Int32): Int32; cdecl;
    TabPrior: function(Handle: Int32): Int32; cdecl;
    TabEof: function(Handle: Int32; Value: PInt32): Int32; cdecl;
    TabBof: function(Handle: Int32; Value: PInt32): Int32; cdecl;
    TabRecordCount: function(Handle: Int32; Value: PInt32): Int32; cdecl;
    TabFieldIndex: function(Handle: Int32; Name: PAnsiChar; NameLength: Int32; Table, Field: PInt32): Int32; cdecl;
    TabAsString: function(Handle, Table, Field: Int32; Buffer: PAnsiChar; BufferSize: Int32;
      Needed: PInt32): Int32; cdecl;
    GetParamValue: function(Handle: Int32; Alias: PAnsiChar; AliasLength: Int32; Buffer: PAnsiChar;
      BufferSize: Int32; Needed: PInt32): Int32; cdecl;
    SetParamValue: function(Handle: Int32; Alias: PAnsiChar; AliasLength: Int32; Value: PAnsiChar;
      ValueLength: Int32): Int32; cdecl;
    DelphiPrintLabel: function(Handle: Int32): Int32; cdecl;
    RepInterno: function(Handle: Int32; ClassName: PAnsiChar; ClassNameLength: Int32): Int32; cdecl;
    MsgConfigurar: function(Handle: Int32; Colunas: PPAnsiChar; Lengths: PInt32; Count: Int32): Int32; cdecl;
    MsgLimparListaMensagem: function(Handle: Int32): Int32; cdecl;
    MsgMensagem: function(Handle: Int32; Mensagem: PAnsiChar; Length: Int32): Int32; cdecl;
    MsgMensagemImagem: function(Handle, ImageIndex: Int32; Mensagem: PAnsiChar; Length: Int32): Int32; cdecl;
    MsgMensagemTipo: function(Handle, Tipo: Int32; Mensagem: PAnsiChar; Length: Int32; Strings: PPAnsiChar;
      Lengths: PInt32; Count: Int32): Int32; cdecl;
    MsgGerarTxtConteudo: function(Handle: Int32; Buffer: PAnsiChar; BufferSize: Int32; Needed: PInt32): Int32; cdecl;
  end;
  PnrwApi = ^TnrwApi;

  { The event object's table for "ClassDll", entries in their fixed order (nil: not called). }
  TnrwEventosClasse = record
    Size: UInt32;
    Versao: UInt32;
    Reservado1: Pointer;
    ZebraSections: function(Instancia: Pointer; Slots: PInt32; Capacity: Int32; Count: PInt32): Int32; cdecl;
    SegundaLista: function(Instancia: Pointer; Itens: PInt32; Capacity: Int32; Count: PInt32): Int32; cdecl;
    Reservado4: Pointer;
    Criar: function(Handle: Int32; Api: PnrwApi): Pointer; cdecl;
    Imprimir: function(Instancia: Pointer): Int32; cdecl;
    ParamChange: function(Instancia: Pointer; Alias: PAnsiChar; AliasLength: Int32): Int32; cdecl;
    ParamEnter: function(Instancia: Pointer; Alias: PAnsiChar; AliasLength: Int32): Int32; cdecl;
    ParamExit: function(Instancia: Pointer; Alias: PAnsiChar; AliasLength: Int32): Int32; cdecl;
    BeforeSection: function(Instancia: Pointer; Slot: Int32): Int32; cdecl;
    DepoisMontarTela: function(Instancia: Pointer): Int32; cdecl;
    AntesMontarTela: function(Instancia: Pointer): Int32; cdecl;
    Liberar: procedure(Instancia: Pointer); cdecl;
  end;
  PnrwEventosClasse = ^TnrwEventosClasse;

  EnrwCodigo = class(Exception);

  { The report, as report code sees it: the operations of the interface with their names. }
  TnrwRelatorio = class
  private
    FHandle: Int32;
    FApi: PnrwApi;
    procedure Check(Status: Int32);
    { Entry is the address of the table's field (@@Api^.Name): there when the engine's table
      covers it and it is not nil. }
    procedure Need(Entry: Pointer; const Name: string);
    { Values in UTF-8 into Keep, pointed at by Ptrs. }
    procedure Texts(const Values: array of string; var Keep: array of RawByteString; var Ptrs: array of PAnsiChar;
      var Lengths: array of Int32);
    function GetCSLIsPageEnd: Boolean;
    procedure SetCSLIsPageEnd(Value: Boolean);
    function GetDelphiIni: Boolean;
    procedure SetDelphiIni(Value: Boolean);
    function GetDelphiObjCaption(const _AName: string): string;
    procedure SetDelphiObjCaption(const _AName: string; const Value: string);
    function GetParamValue(const _AAlias: string): string;
    procedure SetParamValue(const _AAlias: string; const Value: string);
  public
    constructor Create(AHandle: Int32; AApi: PnrwApi);
    property Handle: Int32 read FHandle;
    procedure DelphiPrintSection(iSection: Integer);
    function RepPrintSection(_ASectionNo: Integer): Boolean;
    function DelphiCanPrintSection(iSection: Integer): Boolean; overload;
    function DelphiCanPrintSection(const iSectionsSectionVezes: array of Integer): Boolean; overload;
    function CSLShowProgress(iCount, iTotal: Integer): Boolean;
    property CSLIsPageEnd: Boolean read GetCSLIsPageEnd write SetCSLIsPageEnd;
    property DelphiIni: Boolean read GetDelphiIni write SetDelphiIni;
    property DelphiObjCaption[const _AName: string]: string read GetDelphiObjCaption write SetDelphiObjCaption;
    function DelphiObjProperty(const _AObjName, _APropName: string): string; overload;
    function DelphiObjProperty(const _AObjName, _APropName, _ANewValue: string): string; overload;
    { Null (or Unassigned) reads only; another value is set as its text. }
    function DelphiObjProperty(const _AObjName, _APropName: string; const _ANewValue: Variant): string; overload;
    { Whether an item of that kind has the name; an item of another kind raises. }
    function ItemPorNome(Kind: Integer; const sName: string): Boolean;
    function RichByName(const sName: string): Boolean;
    function WrapTextFixa(const _AItemName, _AText: string; _ANaoPorChar1: Boolean): string;
    procedure TabFirst;
    procedure TabNext;
    procedure TabPrior;
    function TabEof: Boolean;
    function TabBof: Boolean;
    function TabRecordCount: Integer;
    procedure TabFieldIndex(const _ATabFldName: string; var _ATab, _AFld: Integer);
    function TabAsString(_ATab, _AFld: Integer): string;
    property ParamValues[const _AAlias: string]: string read GetParamValue write SetParamValue;
    { The next label of a label sheet. }
    procedure DelphiPrintLabel;
    { Runs the report of a new module of the registered class named into this report's pages. }
    procedure RepInterno(const _AClassName: string);
    { The report's message list; without a list attached nothing happens and the text is ''. }
    procedure MsgConfigurar(const _AColunas: array of string);
    procedure MsgLimparListaMensagem;
    procedure MsgMensagem(const _AMensagem: string); overload;
    procedure MsgMensagem(_AImageIndex: Integer; const _AMensagem: string); overload;
    procedure MsgMensagem(_AnTipoMensagem: TnTipoMensagem; const _AMensagem: string); overload;
    procedure MsgMensagem(_AnTipoMensagem: TnTipoMensagem; const _AMensagem: string;
      const _AStrings: array of string); overload;
    function MsgGerarTxtConteudo: string;
  end;

  TnrwCorpo = procedure(Report: TnrwRelatorio);

  TnrwInteiros = array of Integer;

  { The report's event object. The engine calls these in its fixed order of entries (the
    constructor is entry 5); an operation not overridden does nothing or answers an empty list.
    An exception of an operation reaches the engine as an error with its message. }
  TnrwReportEvents = class
  private
    FReport: TnrwRelatorio;
  public
    { 2: the section slots to shade with zebra bands. }
    function ZebraSections: TnrwInteiros; virtual;
    { 3: a second list, kept by the engine. }
    function SegundaLista: TnrwInteiros; virtual;
    { 5: made for the report; the engine frees the object, then Report. }
    constructor Create(AReport: TnrwRelatorio); virtual;
    { 6: runs the report's code in place of "Imprimir". }
    procedure Imprimir; virtual;
    { 7 to 9: the parameter handlers, given the parameter's alias. }
    procedure ParamChange(const _AAlias: string); virtual;
    procedure ParamEnter(const _AAlias: string); virtual;
    procedure ParamExit(const _AAlias: string); virtual;
    { 10: before each section prints. }
    procedure BeforeSection(_ASlot: Integer); virtual;
    { 11: after the parameter controls are made; 12: before. }
    procedure DepoisMontarTela; virtual;
    procedure AntesMontarTela; virtual;
    property Report: TnrwRelatorio read FReport;
  end;
  TnrwReportEventsClass = class of TnrwReportEvents;

{ The table for "ClassDll" over the class: instances of AClass for the engine. A library has one
  event class; the last one given is the one made. }
function EventosDaClasse(AClass: TnrwReportEventsClass): PnrwEventosClasse;

{ Runs Corpo on the report; an exception of Corpo becomes an error status with its message. }
function ExecutarRelatorio(Handle: Int32; Api: PnrwApi; Corpo: TnrwCorpo): Int32;

implementation

{ The engine's table of this version, with at least the entries up to RepInterno; later entries
  are checked where they are used. }
function ApiValida(Api: PnrwApi): Boolean;
begin
  Result := (Api <> nil) and (Api^.Versao = NRW_API_VERSAO) and
    (Api^.Size >= PtrUInt(@@Api^.RepInterno) - PtrUInt(Api) + SizeOf(Pointer));
end;

function PtrOf(const S: RawByteString): PAnsiChar;
begin
  if S = '' then Result := nil else Result := PAnsiChar(S);
end;

{ The text in UTF-8, the engine's encoding: a literal of a source in another code page (the
  editor compiles with -FcCP1252) is converted from it. }
function U8(const S: RawByteString): RawByteString;
begin
  Result := S;
  if (Result <> '') and (StringCodePage(Result) <> CP_UTF8) and (StringCodePage(Result) <> CP_NONE) then
    SetCodePage(Result, CP_UTF8, True);
end;

constructor TnrwRelatorio.Create(AHandle: Int32; AApi: PnrwApi);
begin
  inherited Create;
  FHandle := AHandle;
  FApi := AApi;
end;

procedure TnrwRelatorio.Check(Status: Int32);
var
  Needed: Int32;
  Msg: string;
begin
  if Status = nrwOk then Exit;
  if Status = nrwAbortado then Abort;
  Needed := 0;
  FApi^.UltimoErro(nil, 0, @Needed);
  SetLength(Msg, Needed);
  if (Needed > 0) and (FApi^.UltimoErro(PAnsiChar(Msg), Needed, @Needed) = nrwOk) then
    SetLength(Msg, Needed - 1)
  else
    Msg := Format('Erro %d na interface do relatório', [Status]);
  raise EnrwCodigo.Create(Msg);
end;

procedure TnrwRelatorio.Need(Entry: Pointer; const Name: string);
begin
  if (PtrUInt(Entry) - PtrUInt(FApi) + SizeOf(Pointer) > FApi^.Size) or (PPointer(Entry)^ = nil) then
    raise EnrwCodigo.CreateFmt('Operação %s não disponível neste programa', [Name]);
end;

procedure TnrwRelatorio.Texts(const Values: array of string; var Keep: array of RawByteString;
  var Ptrs: array of PAnsiChar; var Lengths: array of Int32);
var
  I: Integer;
begin
  for I := 0 to High(Values) do begin
    Keep[I] := U8(Values[I]);
    Ptrs[I] := PtrOf(Keep[I]);
    Lengths[I] := Length(Keep[I]);
  end;
end;

procedure TnrwRelatorio.DelphiPrintSection(iSection: Integer);
begin
  Need(@@FApi^.DelphiPrintSection, 'DelphiPrintSection');
  Check(FApi^.DelphiPrintSection(FHandle, iSection));
end;

function TnrwRelatorio.RepPrintSection(_ASectionNo: Integer): Boolean;
var
  R: Int32;
begin
  Need(@@FApi^.RepPrintSection, 'RepPrintSection');
  Check(FApi^.RepPrintSection(FHandle, _ASectionNo, @R));
  Result := R <> 0;
end;

function TnrwRelatorio.DelphiCanPrintSection(iSection: Integer): Boolean;
var
  R: Int32;
begin
  Need(@@FApi^.DelphiCanPrintSection, 'DelphiCanPrintSection');
  Check(FApi^.DelphiCanPrintSection(FHandle, iSection, @R));
  Result := R <> 0;
end;

function TnrwRelatorio.DelphiCanPrintSection(const iSectionsSectionVezes: array of Integer): Boolean;
var
  Pairs: array of Int32;
  I: Integer;
  R: Int32;
begin
  Need(@@FApi^.DelphiCanPrintSections, 'DelphiCanPrintSection');
  SetLength(Pairs, Length(iSectionsSectionVezes));
  for I := 0 to High(iSectionsSectionVezes) do Pairs[I] := iSectionsSectionVezes[I];
  if Length(Pairs) = 0 then
    Check(FApi^.DelphiCanPrintSections(FHandle, nil, 0, @R))
  else
    Check(FApi^.DelphiCanPrintSections(FHandle, @Pairs[0], Length(Pairs), @R));
  Result := R <> 0;
end;

function TnrwRelatorio.CSLShowProgress(iCount, iTotal: Integer): Boolean;
var
  R: Int32;
begin
  Need(@@FApi^.CSLShowProgress, 'CSLShowProgress');
  Check(FApi^.CSLShowProgress(FHandle, iCount, iTotal, @R));
  Result := R <> 0;
end;

function TnrwRelatorio.GetCSLIsPageEnd: Boolean;
var
  R: Int32;
begin
  Check(FApi^.GetCSLIsPageEnd(FHandle, @R));
  Result := R <> 0;
end;

procedure TnrwRelatorio.SetCSLIsPageEnd(Value: Boolean);
begin
  Need(@@FApi^.SetCSLIsPageEnd, 'CSLIsPageEnd');
  Check(FApi^.SetCSLIsPageEnd(FHandle, Ord(Value)));
end;

function TnrwRelatorio.GetDelphiIni: Boolean;
var
  R: Int32;
begin
  Check(FApi^.GetDelphiIni(FHandle, @R));
  Result := R <> 0;
end;

procedure TnrwRelatorio.SetDelphiIni(Value: Boolean);
begin
  Check(FApi^.SetDelphiIni(FHandle, Ord(Value)));
end;

function TnrwRelatorio.GetDelphiObjCaption(const _AName: string): string;
var
  Needed, Status: Int32;
  u_AName: RawByteString;
begin
  u_AName := U8(_AName);
  Needed := 0;
  Status := FApi^.GetDelphiObjCaption(FHandle, PtrOf(u_AName), Length(u_AName), nil, 0, @Needed);
  if Status <> nrwErroBuffer then Check(Status);
  SetLength(Result, Needed);
  Check(FApi^.GetDelphiObjCaption(FHandle, PtrOf(u_AName), Length(u_AName), PAnsiChar(Result), Needed, @Needed));
  SetLength(Result, Needed - 1);
end;

procedure TnrwRelatorio.SetDelphiObjCaption(const _AName: string; const Value: string);
var
  u_AName, uValue: RawByteString;
begin
  u_AName := U8(_AName);
  uValue := U8(Value);
  Check(FApi^.SetDelphiObjCaption(FHandle, PtrOf(u_AName), Length(u_AName), PtrOf(uValue), Length(uValue)));
end;

function TnrwRelatorio.DelphiObjProperty(const _AObjName, _APropName: string): string;
var
  Needed, Status: Int32;
  u_AObjName, u_APropName: RawByteString;
begin
  u_AObjName := U8(_AObjName);
  u_APropName := U8(_APropName);
  Needed := 0;
  Status := FApi^.DelphiObjProperty(FHandle, PtrOf(u_AObjName), Length(u_AObjName), PtrOf(u_APropName),
    Length(u_APropName), nil, 0, nil, 0, @Needed);
  if Status <> nrwErroBuffer then Check(Status);
  SetLength(Result, Needed);
  Check(FApi^.DelphiObjProperty(FHandle, PtrOf(u_AObjName), Length(u_AObjName), PtrOf(u_APropName),
    Length(u_APropName), nil, 0, PAnsiChar(Result), Needed, @Needed));
  SetLength(Result, Needed - 1);
end;

function TnrwRelatorio.DelphiObjProperty(const _AObjName, _APropName, _ANewValue: string): string;
var
  Needed: Int32;
  Buffer: array[0..4095] of AnsiChar;
  Value: PAnsiChar;
  u_AObjName, u_APropName, u_ANewValue: RawByteString;
begin
  u_AObjName := U8(_AObjName);
  u_APropName := U8(_APropName);
  u_ANewValue := U8(_ANewValue);
  { One call only, since it sets: the result must fit the buffer. }
  Needed := 0;
  Value := PtrOf(u_ANewValue);
  if Value = nil then Value := '';
  Check(FApi^.DelphiObjProperty(FHandle, PtrOf(u_AObjName), Length(u_AObjName), PtrOf(u_APropName),
    Length(u_APropName), Value, Length(u_ANewValue), @Buffer[0], SizeOf(Buffer), @Needed));
  SetString(Result, PAnsiChar(@Buffer[0]), Needed - 1);
end;

function TnrwRelatorio.ItemPorNome(Kind: Integer; const sName: string): Boolean;
var
  R: Int32;
  usName: RawByteString;
begin
  usName := U8(sName);
  Check(FApi^.ItemPorNome(FHandle, Kind, PtrOf(usName), Length(usName), @R));
  Result := R <> 0;
end;

function TnrwRelatorio.RichByName(const sName: string): Boolean;
begin
  Result := ItemPorNome(nrwObjetoRichText, sName);
end;

function TnrwRelatorio.WrapTextFixa(const _AItemName, _AText: string; _ANaoPorChar1: Boolean): string;
var
  Needed, Status: Int32;
  u_AItemName, u_AText: RawByteString;
begin
  u_AItemName := U8(_AItemName);
  u_AText := U8(_AText);
  Needed := 0;
  Status := FApi^.WrapTextFixa(FHandle, PtrOf(u_AItemName), Length(u_AItemName), PtrOf(u_AText), Length(u_AText),
    Ord(_ANaoPorChar1), nil, 0, @Needed);
  if Status <> nrwErroBuffer then Check(Status);
  SetLength(Result, Needed);
  Check(FApi^.WrapTextFixa(FHandle, PtrOf(u_AItemName), Length(u_AItemName), PtrOf(u_AText), Length(u_AText),
    Ord(_ANaoPorChar1), PAnsiChar(Result), Needed, @Needed));
  SetLength(Result, Needed - 1);
end;

procedure TnrwRelatorio.TabFirst;
begin
  Check(FApi^.TabFirst(FHandle));
end;

procedure TnrwRelatorio.TabNext;
begin
  Check(FApi^.TabNext(FHandle));
end;

procedure TnrwRelatorio.TabPrior;
begin
  Check(FApi^.TabPrior(FHandle));
end;

function TnrwRelatorio.TabEof: Boolean;
var
  R: Int32;
begin
  Check(FApi^.TabEof(FHandle, @R));
  Result := R <> 0;
end;

function TnrwRelatorio.TabBof: Boolean;
var
  R: Int32;
begin
  Check(FApi^.TabBof(FHandle, @R));
  Result := R <> 0;
end;

function TnrwRelatorio.TabRecordCount: Integer;
var
  R: Int32;
begin
  Check(FApi^.TabRecordCount(FHandle, @R));
  Result := R;
end;

procedure TnrwRelatorio.TabFieldIndex(const _ATabFldName: string; var _ATab, _AFld: Integer);
var
  T, F: Int32;
  u_ATabFldName: RawByteString;
begin
  u_ATabFldName := U8(_ATabFldName);
  Check(FApi^.TabFieldIndex(FHandle, PtrOf(u_ATabFldName), Length(u_ATabFldName), @T, @F));
  _ATab := T;
  _AFld := F;
end;

function TnrwRelatorio.TabAsString(_ATab, _AFld: Integer): string;
var
  Needed, Status: Int32;
begin
  Needed := 0;
  Status := FApi^.TabAsString(FHandle, _ATab, _AFld, nil, 0, @Needed);
  if Status <> nrwErroBuffer then Check(Status);
  SetLength(Result, Needed);
  Check(FApi^.TabAsString(FHandle, _ATab, _AFld, PAnsiChar(Result), Needed, @Needed));
  SetLength(Result, Needed - 1);
end;

function TnrwRelatorio.GetParamValue(const _AAlias: string): string;
var
  Needed, Status: Int32;
  u_AAlias: RawByteString;
begin
  u_AAlias := U8(_AAlias);
  Needed := 0;
  Status := FApi^.GetParamValue(FHandle, PtrOf(u_AAlias), Length(u_AAlias), nil, 0, @Needed);
  if Status <> nrwErroBuffer then Check(Status);
  SetLength(Result, Needed);
  Check(FApi^.GetParamValue(FHandle, PtrOf(u_AAlias), Length(u_AAlias), PAnsiChar(Result), Needed, @Needed));
  SetLength(Result, Needed - 1);
end;

procedure TnrwRelatorio.SetParamValue(const _AAlias: string; const Value: string);
var
  u_AAlias, uValue: RawByteString;
begin
  u_AAlias := U8(_AAlias);
  uValue := U8(Value);
  Check(FApi^.SetParamValue(FHandle, PtrOf(u_AAlias), Length(u_AAlias), PtrOf(uValue), Length(uValue)));
end;

procedure TnrwRelatorio.DelphiPrintLabel;
begin
  Need(@@FApi^.DelphiPrintLabel, 'DelphiPrintLabel');
  Check(FApi^.DelphiPrintLabel(FHandle));
end;

procedure TnrwRelatorio.RepInterno(const _AClassName: string);
var
  u_AClassName: RawByteString;
begin
  u_AClassName := U8(_AClassName);
  Need(@@FApi^.RepInterno, 'RepInterno');
  Check(FApi^.RepInterno(FHandle, PtrOf(u_AClassName), Length(u_AClassName)));
end;

function TnrwRelatorio.DelphiObjProperty(const _AObjName, _APropName: string; const _ANewValue: Variant): string;
begin
  if VarIsNull(_ANewValue) or VarIsEmpty(_ANewValue) then
    Result := DelphiObjProperty(_AObjName, _APropName)
  else
    Result := DelphiObjProperty(_AObjName, _APropName, string(VarToStr(_ANewValue)));
end;

procedure TnrwRelatorio.MsgConfigurar(const _AColunas: array of string);
var
  Keep: array of RawByteString;
  Ptrs: array of PAnsiChar;
  Lengths: array of Int32;
begin
  Need(@@FApi^.MsgConfigurar, 'MsgConfigurar');
  SetLength(Keep, Length(_AColunas));
  SetLength(Ptrs, Length(_AColunas));
  SetLength(Lengths, Length(_AColunas));
  Texts(_AColunas, Keep, Ptrs, Lengths);
  if Length(_AColunas) = 0 then
    Check(FApi^.MsgConfigurar(FHandle, nil, nil, 0))
  else
    Check(FApi^.MsgConfigurar(FHandle, @Ptrs[0], @Lengths[0], Length(_AColunas)));
end;

procedure TnrwRelatorio.MsgLimparListaMensagem;
begin
  Need(@@FApi^.MsgLimparListaMensagem, 'MsgLimparListaMensagem');
  Check(FApi^.MsgLimparListaMensagem(FHandle));
end;

procedure TnrwRelatorio.MsgMensagem(const _AMensagem: string);
var
  u_AMensagem: RawByteString;
begin
  u_AMensagem := U8(_AMensagem);
  Need(@@FApi^.MsgMensagem, 'MsgMensagem');
  Check(FApi^.MsgMensagem(FHandle, PtrOf(u_AMensagem), Length(u_AMensagem)));
end;

procedure TnrwRelatorio.MsgMensagem(_AImageIndex: Integer; const _AMensagem: string);
var
  u_AMensagem: RawByteString;
begin
  u_AMensagem := U8(_AMensagem);
  Need(@@FApi^.MsgMensagemImagem, 'MsgMensagem');
  Check(FApi^.MsgMensagemImagem(FHandle, _AImageIndex, PtrOf(u_AMensagem), Length(u_AMensagem)));
end;

procedure TnrwRelatorio.MsgMensagem(_AnTipoMensagem: TnTipoMensagem; const _AMensagem: string);
begin
  MsgMensagem(_AnTipoMensagem, _AMensagem, []);
end;

procedure TnrwRelatorio.MsgMensagem(_AnTipoMensagem: TnTipoMensagem; const _AMensagem: string;
  const _AStrings: array of string);
var
  Keep: array of RawByteString;
  Ptrs: array of PAnsiChar;
  Lengths: array of Int32;
  u_AMensagem: RawByteString;
begin
  u_AMensagem := U8(_AMensagem);
  Need(@@FApi^.MsgMensagemTipo, 'MsgMensagem');
  SetLength(Keep, Length(_AStrings));
  SetLength(Ptrs, Length(_AStrings));
  SetLength(Lengths, Length(_AStrings));
  Texts(_AStrings, Keep, Ptrs, Lengths);
  if Length(_AStrings) = 0 then
    Check(FApi^.MsgMensagemTipo(FHandle, Ord(_AnTipoMensagem), PtrOf(u_AMensagem), Length(u_AMensagem), nil, nil, 0))
  else
    Check(FApi^.MsgMensagemTipo(FHandle, Ord(_AnTipoMensagem), PtrOf(u_AMensagem), Length(u_AMensagem), @Ptrs[0],
      @Lengths[0], Length(_AStrings)));
end;

function TnrwRelatorio.MsgGerarTxtConteudo: string;
var
  Needed, Status: Int32;
begin
  Need(@@FApi^.MsgGerarTxtConteudo, 'MsgGerarTxtConteudo');
  Needed := 0;
  Status := FApi^.MsgGerarTxtConteudo(FHandle, nil, 0, @Needed);
  if Status <> nrwErroBuffer then Check(Status);
  SetLength(Result, Needed);
  Check(FApi^.MsgGerarTxtConteudo(FHandle, PAnsiChar(Result), Needed, @Needed));
  SetLength(Result, Needed - 1);
end;

function ExecutarRelatorio(Handle: Int32; Api: PnrwApi; Corpo: TnrwCorpo): Int32;
var
  Report: TnrwRelatorio;
  Msg: RawByteString;
begin
  if not ApiValida(Api) then
    Exit(nrwErro);
  Report := TnrwRelatorio.Create(Handle, Api);
  try
    try
      Corpo(Report);
      Result := nrwOk;
    except
      on EAbort do
        Result := nrwAbortado;
      on E: Exception do begin
        Msg := U8(E.Message);
        Api^.ReportarErro(Handle, PtrOf(Msg), Length(Msg));
        Result := nrwErro;
      end
      else
        Result := nrwErro;
    end;
  finally
    Report.Free;
  end;
end;

{ TnrwReportEvents }

constructor TnrwReportEvents.Create(AReport: TnrwRelatorio);
begin
  inherited Create;
  FReport := AReport;
end;

function TnrwReportEvents.ZebraSections: TnrwInteiros;
begin
  Result := nil;
end;

function TnrwReportEvents.SegundaLista: TnrwInteiros;
begin
  Result := nil;
end;

procedure TnrwReportEvents.Imprimir;
begin
end;

procedure TnrwReportEvents.ParamChange(const _AAlias: string);
begin
end;

procedure TnrwReportEvents.ParamEnter(const _AAlias: string);
begin
end;

procedure TnrwReportEvents.ParamExit(const _AAlias: string);
begin
end;

procedure TnrwReportEvents.BeforeSection(_ASlot: Integer);
begin
end;

procedure TnrwReportEvents.DepoisMontarTela;
begin
end;

procedure TnrwReportEvents.AntesMontarTela;
begin
end;

{ The table's entries over the class: each turns an exception into an error status. }

var
  ClasseEventos: TnrwReportEventsClass = nil;
  TabelaEventos: TnrwEventosClasse;

function Eventos(Instancia: Pointer): TnrwReportEvents; inline;
begin
  Result := TnrwReportEvents(Instancia);
end;

function Falha(Instancia: Pointer): Int32;
var
  Msg: RawByteString;
  Report: TnrwRelatorio;
begin
  if ExceptObject is EAbort then
    Exit(nrwAbortado);
  if ExceptObject is Exception then
    Msg := Exception(ExceptObject).Message
  else
    Msg := 'Erro desconhecido no código do relatório';
  Msg := U8(Msg);
  Report := Eventos(Instancia).Report;
  Report.FApi^.ReportarErro(Report.Handle, PtrOf(Msg), Length(Msg));
  Result := nrwErro;
end;

function Lista(const L: TnrwInteiros; Itens: PInt32; Capacity: Int32; Count: PInt32): Int32;
var
  I: Integer;
begin
  if (Count = nil) or ((Itens = nil) and (Capacity > 0)) then
    Exit(nrwErro);
  Count^ := Length(L);
  for I := 0 to High(L) do
    if I < Capacity then
      PInt32(PAnsiChar(Itens) + I * SizeOf(Int32))^ := L[I];
  Result := nrwOk;
end;

function EvZebraSections(Instancia: Pointer; Slots: PInt32; Capacity: Int32; Count: PInt32): Int32; cdecl;
begin
  try
    Result := Lista(Eventos(Instancia).ZebraSections, Slots, Capacity, Count);
  except
    Result := Falha(Instancia);
  end;
end;

function EvSegundaLista(Instancia: Pointer; Itens: PInt32; Capacity: Int32; Count: PInt32): Int32; cdecl;
begin
  try
    Result := Lista(Eventos(Instancia).SegundaLista, Itens, Capacity, Count);
  except
    Result := Falha(Instancia);
  end;
end;

function EvCriar(Handle: Int32; Api: PnrwApi): Pointer; cdecl;
var
  Report: TnrwRelatorio;
begin
  Result := nil;
  if (ClasseEventos = nil) or not ApiValida(Api) then
    Exit;
  Report := TnrwRelatorio.Create(Handle, Api);
  try
    Result := Pointer(ClasseEventos.Create(Report));
  except
    Report.Free;
    Result := nil;
  end;
end;

type
  TMetodo = procedure of object;
  TMetodoParam = procedure(const _AAlias: string) of object;

function Chamar(Instancia: Pointer; Metodo: TMetodo): Int32;
begin
  try
    Metodo;
    Result := nrwOk;
  except
    Result := Falha(Instancia);
  end;
end;

function ChamarParam(Instancia: Pointer; Metodo: TMetodoParam; Texto: PAnsiChar; Tamanho: Int32): Int32;
var
  Alias: string;
begin
  try
    if (Texto = nil) or (Tamanho <= 0) then
      Alias := ''
    else
      SetString(Alias, Texto, Tamanho);
    Metodo(Alias);
    Result := nrwOk;
  except
    Result := Falha(Instancia);
  end;
end;

function EvImprimir(Instancia: Pointer): Int32; cdecl;
begin
  Result := Chamar(Instancia, Eventos(Instancia).Imprimir);
end;

function EvParamChange(Instancia: Pointer; Texto: PAnsiChar; Tamanho: Int32): Int32; cdecl;
begin
  Result := ChamarParam(Instancia, Eventos(Instancia).ParamChange, Texto, Tamanho);
end;

function EvParamEnter(Instancia: Pointer; Texto: PAnsiChar; Tamanho: Int32): Int32; cdecl;
begin
  Result := ChamarParam(Instancia, Eventos(Instancia).ParamEnter, Texto, Tamanho);
end;

function EvParamExit(Instancia: Pointer; Texto: PAnsiChar; Tamanho: Int32): Int32; cdecl;
begin
  Result := ChamarParam(Instancia, Eventos(Instancia).ParamExit, Texto, Tamanho);
end;

function EvBeforeSection(Instancia: Pointer; Slot: Int32): Int32; cdecl;
begin
  try
    Eventos(Instancia).BeforeSection(Slot);
    Result := nrwOk;
  except
    Result := Falha(Instancia);
  end;
end;

function EvDepoisMontarTela(Instancia: Pointer): Int32; cdecl;
begin
  Result := Chamar(Instancia, Eventos(Instancia).DepoisMontarTela);
end;

function EvAntesMontarTela(Instancia: Pointer): Int32; cdecl;
begin
  Result := Chamar(Instancia, Eventos(Instancia).AntesMontarTela);
end;

procedure EvLiberar(Instancia: Pointer); cdecl;
var
  Report: TnrwRelatorio;
begin
  try
    Report := Eventos(Instancia).Report;
    Eventos(Instancia).Free;
    Report.Free;
  except
    { Nothing crosses into the engine. }
  end;
end;

function EventosDaClasse(AClass: TnrwReportEventsClass): PnrwEventosClasse;
begin
  ClasseEventos := AClass;
  FillChar(TabelaEventos, SizeOf(TabelaEventos), 0);
  TabelaEventos.Size := SizeOf(TnrwEventosClasse);
  TabelaEventos.Versao := NRW_API_VERSAO;
  TabelaEventos.ZebraSections := EvZebraSections;
  TabelaEventos.SegundaLista := EvSegundaLista;
  TabelaEventos.Criar := EvCriar;
  TabelaEventos.Imprimir := EvImprimir;
  TabelaEventos.ParamChange := EvParamChange;
  TabelaEventos.ParamEnter := EvParamEnter;
  TabelaEventos.ParamExit := EvParamExit;
  TabelaEventos.BeforeSection := EvBeforeSection;
  TabelaEventos.DepoisMontarTela := EvDepoisMontarTela;
  TabelaEventos.AntesMontarTela := EvAntesMontarTela;
  TabelaEventos.Liberar := EvLiberar;
  Result := @TabelaEventos;
end;

initialization
  { The engine's texts are UTF-8, so are the library's own. }
  DefaultSystemCodePage := CP_UTF8;
end.

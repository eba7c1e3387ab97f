object TestForm1: TTestForm
  Left = 192
  Top = 107
  Width = 615
  Height = 582
  Caption = 'Test form'
  Color = clRed
  Font.Charset = ANSI_CHARSET
  Font.Color = clBlue
  Font.Height = -13
  Font.Name = 'Courier New'
  Font.Style = [fsBold, fsUnderline]
  OldCreateOrder = True
  OnClose = FormClose
  PixelsPerInch = 120
  TextHeight = 16
end

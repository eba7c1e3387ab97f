object Sample1: TTarget
  Caption = 'It''s '#13#10 +
    'two' + #$41
  Color = $00FF00
  Left = -32768
  OnCount = Count
  OnClick = click
  Font.Style = [fsBold, fsItalic]
end

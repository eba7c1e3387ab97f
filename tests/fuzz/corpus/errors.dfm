object Form1: TTarget
  Left = 99999
  Widht = 1
  Caption = 'unterminated
end

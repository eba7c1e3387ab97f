object Form1: TOutOfRange
  Left = 192
  Height = 40000
end

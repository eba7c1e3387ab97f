object Form1: TMisspelt
  Left = 192
  Top = 107
  Width = 615
  Widht = 582
end

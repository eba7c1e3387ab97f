object Form1: TUnknownColour
  Color = clBtnFase
end

object Form1: TTarget
  object Panel1: TPanel
    object TButton
      Left = 1
    end
  end
end

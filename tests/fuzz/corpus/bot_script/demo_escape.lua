-- leave the danger: an escape point, else a random step away
function init(self, board)
    Var.SetLife(board, 300)
    if Var.SetDestinationToEscapeTarget(board) == 0 then
        Var.SetDestinationToRelativePosition(board, -30, 30, 0, 0, -30, 30)
    end
end
function exec(self, board)
    if Var.GetFlagDestination(board) == 0 then return 2 end
    Action.GotoDestination(self, board)
    if Var.CheckArriveAtDestination(board) ~= 0 then return 1 end
    return 0
end
function dest(self, board)
    Var.DeleteDestination(board)
end

-- attack the enemy in sight with the held arms
function init(self, board)
    Var.SetLife(board, 600)
    Var.SetAttackTargetToEnemy(board)
    Var.SetTimerRandom(board, 20, 60)
end
function exec(self, board)
    if Var.GetFlagAttackTarget(board) == 0 then return 2 end
    Action.AimAttackTarget(self, board)
    if Var.GetAttackTargetDistance(board) > 60 then
        Action.ApproachToAttackTarget(self, board)
    elseif Var.GetAttackTargetDistance(board) < 10 then
        Action.LeaveFromAttackTarget(self, board)
    end
    Var.DecTimer(board)
    if Var.GetTimer(board) <= 0 then
        Var.SetTimerRandom(board, 20, 60)
        if Var.IsJumpActionEffective(board) ~= 0 then Action.Jump(self, board, 1, 0) end
    end
    return Action.ShotDefault(self, board)
end
function dest(self, board)
    Var.DeleteAttackTarget(board)
end

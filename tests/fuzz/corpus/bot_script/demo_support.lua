-- repair an exhausted friend
function init(self, board)
    Var.SetLife(board, 900)
    Var.SetAttackTargetToExhaustFriend(board)
end
function exec(self, board)
    return Action.RepairFriendDefault(self, board)
end
function dest(self, board)
    Var.DeleteAttackTarget(board)
end

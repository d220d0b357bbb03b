#!/bin/sh
# The SSH game account of docs/ssh-game.md, for the tests: a throwaway user
# (its shell the program, no password) and Debian's sshd on a loopback port,
# with the doc's own Match block; and a throwaway unprivileged local user,
# USER followed by "l", to try su into the account from.
#
#   sh ssh_game.sh start DIR USER PORT PROGRAM DOC   (as root)
#   sh ssh_game.sh stop DIR USER
set -eu
case "$1" in
start)
  dir=$2 user=$3 port=$4 program=$5 doc=$6
  useradd --system --no-create-home --home-dir "$dir/home" --shell "$program" "$user"
  passwd -d "$user" >/dev/null
  useradd --system --no-create-home --home-dir "$dir" --shell /bin/sh "${user}l"
  mkdir -p "$dir/home" /run/sshd
  chown "$user" "$dir/home"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/client_key"
  cp "$dir/client_key.pub" "$dir/authorized_keys"
  chmod 644 "$dir/authorized_keys"
  {
    echo "ListenAddress 127.0.0.1"
    echo "Port $port"
    echo "HostKey $dir/host_key"
    echo "PidFile $dir/sshd.pid"
    echo "AuthorizedKeysFile $dir/authorized_keys"
    echo "StrictModes no"
    echo "UsePAM no"
    echo "AllowUsers $user"
    # the doc's block, for this user and this build of the program
    sed -n '/^Match User servisy$/,/^```$/p' "$doc" | sed '$d' |
      sed "s|^Match User servisy\$|Match User $user|; s|ForceCommand /usr/games/servisy|ForceCommand $program|"
  } >"$dir/sshd_config"
  grep -q "^Match User $user" "$dir/sshd_config" || { echo "no Match block in $doc" >&2; exit 1; }
  /usr/sbin/sshd -f "$dir/sshd_config" -E "$dir/sshd.log"
  ;;
stop)
  dir=$2 user=$3
  [ -f "$dir/sshd.pid" ] && kill "$(cat "$dir/sshd.pid")" 2>/dev/null || true
  pkill -KILL -u "$user" 2>/dev/null || true
  pkill -KILL -u "${user}l" 2>/dev/null || true
  userdel "$user" 2>/dev/null || true
  userdel "${user}l" 2>/dev/null || true
  rm -rf "$dir"
  ;;
esac

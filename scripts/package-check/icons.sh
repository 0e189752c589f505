# shellcheck shell=bash
# Step "icons": the committed hicolor PNGs still match res/orvane.ico.
check_icons() {
    packaging/icons/make-icons.sh "$work/icons"
    local png committed differing
    for png in "$work"/icons/*/*.png; do
        committed="packaging/icons/${png#"$work"/icons/}"
        differing=$(compare -metric AE "$png" "$committed" null: 2>&1 || true)
        if [ "$differing" = "0" ]; then
            pass "$committed matches res/orvane.ico"
        else
            fail "$committed differs from res/orvane.ico in $differing pixels: run packaging/icons/make-icons.sh"
        fi
    done
}
